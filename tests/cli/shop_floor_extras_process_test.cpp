// The shop-floor extras of the spec sheets, made by the real executable from real designs and
// read back as an operator would: the sewing order against the colour chart and the details, the
// placement template's scale against the design, and the run totals against the rows.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "analysis/value_formatting.h"
#include "platform/embroidery/format_table.h"
#include "tests/cli/backend_process.h"
#include "tests/platform/pdf/pdf_inspection.h"

namespace cli {
namespace shop_floor {

namespace fs = std::filesystem;
using pdf::testing::PlacedWord;

constexpr double kPointsPerMm = 72.0 / 25.4;
// Cells are padded 6 pt; a column starts a little left of its title.
constexpr double kColumnStart = 7.0;

// The words that share a baseline on one page, left to right.
struct WordLine {
  int page = 0;
  double bottom = 0;
  std::vector<PlacedWord> words;
};

// Lines from the top of the first page to the bottom of the last.
std::vector<WordLine> word_lines(const std::vector<PlacedWord>& words) {
  std::vector<WordLine> lines;
  for (const PlacedWord& word : words) {
    auto line = std::find_if(lines.begin(), lines.end(), [&](const WordLine& candidate) {
      return candidate.page == word.page && std::abs(candidate.bottom - word.bottom) < 1.0;
    });
    if (line == lines.end()) {
      lines.push_back({word.page, word.bottom, {}});
      line = lines.end() - 1;
    }
    line->words.push_back(word);
  }
  for (WordLine& line : lines) {
    std::sort(line.words.begin(), line.words.end(),
              [](const PlacedWord& a, const PlacedWord& b) { return a.left < b.left; });
  }
  std::sort(lines.begin(), lines.end(), [](const WordLine& a, const WordLine& b) {
    return a.page != b.page ? a.page < b.page : a.bottom > b.bottom;
  });
  return lines;
}

// A table read back from its pages: the lines under a header line whose last column holds
// something are its rows, up to the first line that does not; the header's titles say where the
// columns start.
struct TableReading {
  std::vector<std::vector<std::string>> rows;
  std::vector<WordLine> row_lines;
  std::vector<double> column_lefts;  // of the last header seen
  int headers = 0;                   // pages the header heads
};

// The left edges of the columns when the line is the header whose titles begin with `titles`.
std::optional<std::vector<double>> header_columns(const WordLine& line,
                                                  const std::vector<std::string>& titles) {
  std::vector<double> lefts;
  std::size_t at = 0;
  for (const PlacedWord& word : line.words) {
    if (at < titles.size() && word.text == titles[at]) {
      lefts.push_back(word.left - kColumnStart);
      ++at;
    }
  }
  if (at != titles.size() || line.words.front().text != titles.front()) return std::nullopt;
  return lefts;
}

TableReading read_table(const std::vector<PlacedWord>& words,
                        const std::vector<std::string>& titles) {
  TableReading table;
  int header_page = 0;
  for (const WordLine& line : word_lines(words)) {
    if (const auto lefts = header_columns(line, titles)) {
      table.column_lefts = *lefts;
      header_page = line.page;
      ++table.headers;
      continue;
    }
    if (line.page != header_page) continue;
    std::vector<std::string> cells(titles.size());
    for (const PlacedWord& word : line.words) {
      std::size_t column = 0;
      while (column + 1 < titles.size() && word.left >= table.column_lefts[column + 1]) ++column;
      if (!cells[column].empty()) cells[column] += ' ';
      cells[column] += word.text;
    }
    if (cells.back().empty()) {
      header_page = 0;
      continue;
    }
    table.rows.push_back(cells);
    table.row_lines.push_back(line);
  }
  return table;
}

// "14,940" as a number.
long long figure(std::string text) {
  std::erase(text, ',');
  return std::stoll(text);
}

// "1h 2m 3s" in seconds.
long long seconds_of(const std::string& text) {
  long long seconds = 0;
  std::istringstream parts(text);
  for (std::string part; parts >> part;) {
    const long long value = std::stoll(part.substr(0, part.size() - 1));
    seconds += part.back() == 'h' ? value * 3600 : part.back() == 'm' ? value * 60 : value;
  }
  return seconds;
}

// "32.01 m" in hundredths of a metre.
long long hundredths_of(const std::string& text) {
  return std::llround(std::stod(text) * 100);
}

// The value after a label of the information list ("Stitch Count:").
std::string listed_value(const std::vector<PlacedWord>& words, const std::string& first,
                         const std::string& second) {
  for (const WordLine& line : word_lines(words)) {
    for (std::size_t i = 0; i + 2 < line.words.size(); ++i) {
      if (line.words[i].text == first && line.words[i + 1].text == second)
        return line.words[i + 2].text;
    }
  }
  ADD_FAILURE() << "no \"" << first << " " << second << "\" in the sheet";
  return "0";
}

const std::vector<std::string> kSewingTitles = {"Stop",  "Color",    "Thread", "Catalog",
                                                "Brand", "Stitches", "Thread", "Trims"};
const std::vector<std::string> kChartTitles = {"#", "Color", "Catalog", "Brand", "Stitches"};

class ShopFloorExtras : public ::testing::Test {
 protected:
  // One PDF for the design, made with the extra options; answers its path.
  fs::path sheet_of(const std::string& design, std::vector<std::string> extras) const {
    const fs::path out = scratch_.path() / ("out" + std::to_string(++runs_));
    fs::create_directories(out);
    extras.insert(extras.begin(), {"--action", "generate_pdf", "--files",
                                   nlohmann::json(std::vector<std::string>{design}).dump(),
                                   "--output_path", out.string(), "--separate_files", "true"});
    check_run(extras);
    for (const auto& entry : fs::directory_iterator(out)) return entry.path();
    ADD_FAILURE() << "no PDF for " << design;
    return {};
  }

  void check_run(const std::vector<std::string>& arguments) const {
    const BackendRun run = run_backend_process(arguments, scratch_.path());
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.output_lines().back(),
              R"({"success": true, "message": "PDF generation successful."})");
  }

  std::string write_design(const std::string& name, const embroidery::Pattern& pattern) const {
    const std::string path = scratch_.file(name);
    embroidery::write_any(pattern, path);
    return path;
  }

  ScratchDirectory scratch_;
  mutable int runs_ = 0;
};

// A real design that sews Silver Gray at five stops and Violet Blue at three, over more stops than
// a page holds beside the chart.
TEST_F(ShopFloorExtras, SewingOrderListsEveryStopInTheOrderTheMachineSewsThem) {
  const std::string sample = (kSamples / "JEF" / "Cake 3 - Food.jef").string();
  analysis::PatternCache cache;
  const auto details = analysis::read_design_details(cache, sample, {});
  ASSERT_TRUE(details.has_value());
  for (const char* layout : {"landscape", "portrait"}) {
    SCOPED_TRACE(layout);
    const fs::path pdf = sheet_of(sample, {"--pdf_layout", layout, "--pdf_sewing_order", "true"});
    const std::vector<PlacedWord> words = pdf::testing::placed_words(pdf);
    const TableReading order = read_table(words, kSewingTitles);
    EXPECT_GE(order.headers, 2) << "the table runs onto a further page under its header";
    ASSERT_EQ(order.rows.size(), details->colors.size());
    long long stitches = 0;
    long long trims = 0;
    std::map<std::string, long long> stitches_by_thread;
    for (std::size_t i = 0; i < order.rows.size(); ++i) {
      const std::vector<std::string>& row = order.rows[i];
      const analysis::ColorEntry& block = details->colors[i];
      SCOPED_TRACE("stop " + std::to_string(i + 1));
      EXPECT_EQ(row[0], std::to_string(i + 1));
      EXPECT_EQ(row[2], block.name);
      EXPECT_EQ(row[3], block.catalog_number);
      EXPECT_EQ(row[4], "Janome");
      EXPECT_EQ(figure(row[5]), block.stitch_count);
      EXPECT_EQ(row[6], analysis::format_length_m(block.thread_length_mm));
      stitches += figure(row[5]);
      trims += figure(row[7]);
      stitches_by_thread[row[2]] += figure(row[5]);
    }
    EXPECT_EQ(stitches, figure(listed_value(words, "Stitch", "Count:")));
    EXPECT_EQ(trims, figure(listed_value(words, "Trim", "Commands:")));
    // The chart merges the stops of a colour; the sewing order lists each stop.
    const TableReading chart = read_table(words, kChartTitles);
    EXPECT_EQ(chart.rows.size(), stitches_by_thread.size());
    EXPECT_LT(chart.rows.size(), order.rows.size());
    for (const auto& row : chart.rows) {
      SCOPED_TRACE(row[1]);
      EXPECT_EQ(figure(row[4]), stitches_by_thread[row[1]]);
    }
  }
}

TEST_F(ShopFloorExtras, FormatsWithoutColoursNumberTheirStopsInThePreviewsGreys) {
  const fs::path pdf =
      sheet_of((kSamples / "DST" / "fat-cat.dst").string(),
               {"--pdf_include_color_charts", "false", "--pdf_sewing_order", "true"});
  const TableReading order = read_table(pdf::testing::placed_words(pdf), kSewingTitles);
  ASSERT_EQ(order.rows.size(), 3u);
  const int page = order.row_lines.front().page;
  const auto picture = pdf::testing::render_page(pdf, page, 72);
  const double swatch_centre = (order.column_lefts[1] + order.column_lefts[2]) / 2;
  // The preview draws a DST's blocks in these greys, one after another.
  const int greys[] = {55, 85, 115};
  for (std::size_t i = 0; i < order.rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(order.rows[i][2], "Stop " + std::to_string(i + 1));
    EXPECT_EQ(order.rows[i][3], "N/A");
    const PlacedWord& stop = order.row_lines[i].words.front();
    const auto pixel = picture.at(static_cast<int>(swatch_centre),
                                  static_cast<int>(picture.height - (stop.bottom + stop.top) / 2));
    EXPECT_NEAR(pixel.red, greys[i], 2);
    EXPECT_EQ(pixel.red, pixel.green);
    EXPECT_EQ(pixel.green, pixel.blue);
  }
}

// A content stream read as far as lines go: the points of every path drawn under a scaling
// transform (the design's own units), mapped onto the page.
struct DrawnExtent {
  double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
  int points = 0;
};

DrawnExtent scaled_drawing_extent(const std::string& content) {
  struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  };
  std::vector<Matrix> states{{}};
  std::vector<double> operands;
  DrawnExtent extent;
  std::size_t at = 0;
  while (at < content.size()) {
    const char c = content[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
    } else if (c == '(') {  // a string: skip it, escapes and nested brackets included
      int depth = 0;
      for (; at < content.size(); ++at) {
        if (content[at] == '\\') {
          ++at;
        } else if (content[at] == '(') {
          ++depth;
        } else if (content[at] == ')' && --depth == 0) {
          ++at;
          break;
        }
      }
      operands.clear();
    } else if (c == '[' || c == ']') {
      ++at;
    } else if (c == '<') {  // a hexadecimal string
      const std::size_t end = content.find('>', at);
      at = end == std::string::npos ? content.size() : end + 1;
      operands.clear();
    } else if (c == '/') {  // a name
      const std::size_t end = content.find_first_of(" \n\r\t()<>[]/", at + 1);
      at = end == std::string::npos ? content.size() : end;
    } else {
      const std::size_t end = content.find_first_of(" \n\r\t(/[]<", at);
      const std::string token = content.substr(at, end - at);
      at = end == std::string::npos ? content.size() : end;
      if (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' ||
          token[0] == '.') {
        operands.push_back(std::stod(token));
        continue;
      }
      Matrix& m = states.back();
      if (token == "q") {
        states.push_back(m);
      } else if (token == "Q" && states.size() > 1) {
        states.pop_back();
      } else if (token == "cm" && operands.size() == 6) {
        const Matrix n{operands[0], operands[1], operands[2],
                       operands[3], operands[4], operands[5]};
        m = {n.a * m.a + n.b * m.c, n.a * m.b + n.b * m.d,       n.c * m.a + n.d * m.c,
             n.c * m.b + n.d * m.d, n.e * m.a + n.f * m.c + m.e, n.e * m.b + n.f * m.d + m.f};
      } else if ((token == "m" || token == "l") && operands.size() == 2 &&
                 std::abs(std::abs(m.a) - 1) > 1e-3) {
        const double x = m.a * operands[0] + m.c * operands[1] + m.e;
        const double y = m.b * operands[0] + m.d * operands[1] + m.f;
        extent = {std::min(extent.left, x), std::max(extent.right, x), std::min(extent.bottom, y),
                  std::max(extent.top, y), extent.points + 1};
      }
      operands.clear();
    }
  }
  return extent;
}

// The extent of what a drawing of the design's stitches shows, in millimetres: plain stitches
// next to another plain stitch (jumps, trims and changes are not drawn).
struct SewnExtent {
  double width = 0;
  double height = 0;
};

SewnExtent sewn_extent(const std::string& path) {
  const embroidery::Pattern pattern = embroidery::read_any(path);
  double left = 1e18, right = -1e18, top = 1e18, bottom = -1e18;
  const auto& stitches = pattern.stitches;
  for (std::size_t i = 0; i < stitches.size(); ++i) {
    const auto plain = [&](std::size_t at) { return stitches[at].command == embroidery::STITCH; };
    if (!plain(i)) continue;
    if (!((i > 0 && plain(i - 1)) || (i + 1 < stitches.size() && plain(i + 1)))) continue;
    left = std::min(left, stitches[i].x);
    right = std::max(right, stitches[i].x);
    top = std::min(top, stitches[i].y);
    bottom = std::max(bottom, stitches[i].y);
  }
  return {(right - left) / 10, (bottom - top) / 10};
}

// 400 x 10 mm of zigzag and running stitches: no A4 page holds it at true scale.
embroidery::Pattern wide_design() {
  embroidery::Pattern pattern;
  pattern.threadlist = {embroidery::PatternThread{0x2040C0}, embroidery::PatternThread{0xC02040}};
  for (int x = 0; x <= 4000; x += 25) pattern.add(x, (x / 25) % 2 == 0 ? 0 : 100);
  pattern.add(4000, 100, embroidery::COLOR_CHANGE);
  for (int x = 4000; x >= 0; x -= 40) pattern.add(x, 50);
  pattern.end();
  return pattern;
}

TEST_F(ShopFloorExtras, PlacementTemplateDrawsTheDesignAtItsScaleBesideA50MillimetreRuler) {
  struct Case {
    std::string design;
    std::string layout;
    int scale;
  };
  const std::vector<Case> cases = {
      {(kSamples / "JEF" / "Cake 3 - Food.jef").string(), "landscape", 1},
      {(kSamples / "PES" / "Hopea.pes").string(), "portrait", 1},
      {write_design("wide.pes", wide_design()), "landscape", 2},
      {write_design("wide.dst", wide_design()), "portrait", 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.design + " " + test.layout);
    const fs::path pdf =
        sheet_of(test.design, {"--pdf_layout", test.layout, "--pdf_placement_template", "true"});
    EXPECT_TRUE(pdf::testing::qpdf_check(pdf));
    const std::vector<PlacedWord> words = pdf::testing::placed_words(pdf);
    const int page = pdf::testing::find_word(words, "Placement").page;
    EXPECT_EQ(page, pdf::testing::page_count(pdf)) << "the template is the design's last page";
    EXPECT_NE(pdf::testing::page_content_dictionary(pdf, page).find("/FlateDecode"),
              std::string::npos);
    std::vector<std::string> page_text = pdf::testing::page_words(words, page);
    EXPECT_NE(std::find(page_text.begin(), page_text.end(), "1:" + std::to_string(test.scale)),
              page_text.end());

    const DrawnExtent drawn = scaled_drawing_extent(pdf::testing::page_content(pdf, page));
    ASSERT_GT(drawn.points, 10);
    const SewnExtent sewn = sewn_extent(test.design);
    EXPECT_NEAR(drawn.right - drawn.left, sewn.width * kPointsPerMm / test.scale, 0.5);
    EXPECT_NEAR(drawn.top - drawn.bottom, sewn.height * kPointsPerMm / test.scale, 0.5);

    // The ruler's labels "0" and "50" stand on one baseline, 50 mm apart whatever the scale.
    int rulers = 0;
    for (const WordLine& line : word_lines(words)) {
      if (line.page != page || line.words.front().text != "0") continue;
      for (const PlacedWord& word : line.words) {
        if (word.text != "50") continue;
        ++rulers;
        const PlacedWord& zero = line.words.front();
        EXPECT_NEAR((word.left + word.right) / 2 - (zero.left + zero.right) / 2, 50 * kPointsPerMm,
                    0.5);
      }
    }
    EXPECT_EQ(rulers, 1);
  }
}

// A design of 100,000 stitches, sewn as a real fill is: rows of short stitches whose ends wander.
TEST_F(ShopFloorExtras, TemplatePageOfAHundredThousandStitchesStaysUnder600Kilobytes) {
  embroidery::Pattern pattern;
  pattern.threadlist = {embroidery::PatternThread{0x336699}};
  unsigned seed = 12345;
  const auto wander = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % 7) - 3;
  };
  for (int i = 0; i < 100000; ++i) {
    const int row = i / 500;
    const int column = i % 500;
    const int x = (row % 2 == 0 ? column : 499 - column) * 3 + wander();
    pattern.add(x, row * 4 + (column % 2) * 40 + wander());
  }
  pattern.end();
  const std::string design = write_design("dense.dst", pattern);
  const auto plain_size = fs::file_size(sheet_of(design, {}));
  const auto with_template = fs::file_size(sheet_of(design, {"--pdf_placement_template", "true"}));
  EXPECT_LT(with_template - plain_size, 600u * 1000u);
}

TEST_F(ShopFloorExtras, SummaryTotalIsTheSumOfTheRows) {
  const std::vector<std::string> designs = {(kSamples / "JEF" / "Cake 3 - Food.jef").string(),
                                            (kSamples / "DST" / "fat-cat.dst").string(),
                                            (kSamples / "PES" / "Hopea.pes").string()};
  const fs::path pdf = scratch_.path() / "run.pdf";
  check_run({"--action", "generate_pdf", "--files", nlohmann::json(designs).dump(), "--output_path",
             pdf.string(), "--pdf_summary_totals", "true", "--pdf_machine_speed", "300"});
  const TableReading summary =
      read_table(pdf::testing::placed_words(pdf),
                 {"Design", "Format", "Size", "Colors", "Stitches", "Thread", "Run"});
  ASSERT_EQ(summary.rows.size(), designs.size() + 1);
  long long stitches = 0;
  long long hundredths = 0;
  long long seconds = 0;
  for (std::size_t i = 0; i < designs.size(); ++i) {
    stitches += figure(summary.rows[i][4]);
    hundredths += hundredths_of(summary.rows[i][5]);
    seconds += seconds_of(summary.rows[i][6]);
  }
  const std::vector<std::string>& total = summary.rows.back();
  EXPECT_EQ(total[0], "Total");
  EXPECT_EQ(total[1], "3 designs");
  EXPECT_EQ(figure(total[4]), stitches);
  EXPECT_EQ(hundredths_of(total[5]), hundredths);
  EXPECT_TRUE(total[5].ends_with(" m"));
  EXPECT_EQ(seconds_of(total[6]), seconds);
  EXPECT_GT(seconds, 3600) << "the run takes hours, so the total shows them";
}

}  // namespace shop_floor
}  // namespace cli
