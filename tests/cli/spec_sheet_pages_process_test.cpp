// Spec sheets made by the real executable and read back as a shop that prints them would see
// them: the preview's colours against the chart's, previews of extreme proportions, designs that
// cannot be read, words too long for their line, and the chart's swatches.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/cli/backend_process.h"
#include "tests/pages/spec_sheet_fixture.h"
#include "tests/platform/pdf/pdf_inspection.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using pages::testing::block_design;
using pages::testing::contains;
using pdf::testing::find_word;
using pdf::testing::page_count;
using pdf::testing::page_images;
using pdf::testing::placed_words;
using pdf::testing::PlacedWord;
using raster::testing::DecodedPng;

constexpr double kLandscapeWidth = 841.8897637795277;
constexpr double kSideMargin = 28.8;

class SpecSheetPages : public ::testing::Test {
 protected:
  // Writes the design in the format its name's extension says.
  std::string design(const std::string& name, const embroidery::Pattern& pattern) const {
    const std::string path = scratch_.file(name);
    embroidery::write_any(pattern, path);
    return path;
  }

  // One PDF per design into `out`, which it makes.
  BackendRun separate(const std::vector<std::string>& designs, const fs::path& out) const {
    fs::create_directories(out);
    return run({"--files", nlohmann::json(designs).dump(), "--output_path", out.string(),
                "--separate_files", "true"});
  }

  BackendRun combined(const std::vector<std::string>& designs, const fs::path& output) const {
    return run({"--files", nlohmann::json(designs).dump(), "--output_path", output.string()});
  }

  ScratchDirectory scratch_;

 private:
  BackendRun run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--action", "generate_pdf"});
    BackendRun result = run_backend_process(arguments, scratch_.path());
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.output_lines().back(),
              R"({"success": true, "message": "PDF generation successful."})");
    return result;
  }
};

// The preview image of page 1 (a sheet without a logo has no other image there).
DecodedPng preview_of(const fs::path& pdf) {
  std::vector<DecodedPng> images = page_images(pdf, 1);
  EXPECT_EQ(images.size(), 1u) << pdf;
  return images.empty() ? DecodedPng{} : images.front();
}

template <typename Test>
int count_pixels(const DecodedPng& image, Test test) {
  int count = 0;
  for (int row = 0; row < image.height; ++row)
    for (int column = 0; column < image.width; ++column) count += test(image.at(column, row));
  return count;
}

bool is_dark(const raster::Rgba& pixel) {
  return pixel.red < 60 && pixel.green < 60 && pixel.blue < 60;
}

// A stroke of the palette's first colour, orange (255, 165, 0), laid on white.
bool is_palette_orange(const raster::Rgba& pixel) {
  return pixel.red > 230 && pixel.green > 150 && pixel.green < 210 && pixel.blue < 90;
}

TEST_F(SpecSheetPages, BlackThreadsAreDrawnBlackAsTheChartNamesThem) {
  const fs::path out = scratch_.path() / "out";
  separate({design("outline.pes", block_design({0x000000, 0xCC2233}, 30)),
            (kSamples / "PES" / "Cake 3.pes").string()},
           out);
  const DecodedPng own = preview_of(out / "outline_spec.pdf");
  EXPECT_GT(count_pixels(own, is_dark), 200);
  EXPECT_EQ(count_pixels(own, is_palette_orange), 0);
  // The black outline of a real design, listed as "Black" in its chart.
  EXPECT_TRUE(contains(pdf::testing::pdf_text(out / "Cake 3_spec.pdf"), "Black"));
  EXPECT_GT(count_pixels(preview_of(out / "Cake 3_spec.pdf"), is_dark), 2000);
}

// The widest run of consecutive stroked pixels in a row of the image.
int widest_stroke_in_row(const DecodedPng& image, int row) {
  int widest = 0;
  int run = 0;
  for (int column = 0; column < image.width; ++column) {
    run = image.at(column, row).red < 160 ? run + 1 : 0;
    widest = std::max(widest, run);
  }
  return widest;
}

TEST_F(SpecSheetPages, TallAndFlatPreviewsKeepTheirStrokes) {
  // 15 x 252 mm: four vertical lines sewn in 2 mm stitches.
  embroidery::Pattern tall;
  tall.threadlist = {embroidery::PatternThread{0x2040C0}};
  for (int line = 0; line < 4; ++line) {
    tall.add(line * 50, 0, embroidery::JUMP);
    for (int y = 0; y <= 2520; y += 20) tall.add(line * 50, y);
  }
  // 349 x 0.3 mm: a long zigzag only three tenths high.
  embroidery::Pattern flat;
  flat.threadlist = {embroidery::PatternThread{0x2040C0}};
  for (int x = 0; x <= 3490; x += 20) flat.add(x, (x / 20) % 2 * 3);
  const fs::path out = scratch_.path() / "out";
  separate({design("tall.pes", tall), design("flat.pes", flat)}, out);

  const DecodedPng tall_preview = preview_of(out / "tall_spec.pdf");
  EXPECT_EQ(tall_preview.height, 1800);
  // A 3-pixel stroke at 96 per inch is about 5.6 pixels at 180: the lines keep that width.
  EXPECT_GE(widest_stroke_in_row(tall_preview, tall_preview.height / 2), 4);
  const DecodedPng flat_preview = preview_of(out / "flat_spec.pdf");
  EXPECT_EQ(flat_preview.width, 720);
  EXPECT_GE(widest_stroke_in_row(flat_preview, 0), 600);
}

TEST_F(SpecSheetPages, AnUnreadableDesignGetsAPageAloneAndALineUnderTheSummary) {
  const std::string broken = scratch_.write_file("broken.pes", "nothing like a design").string();
  const std::string good = design("good.pes", block_design({0xCC2233}, 30));
  const fs::path out = scratch_.path() / "out";
  separate({broken}, out);
  const fs::path sheet = out / "broken_spec.pdf";
  ASSERT_EQ(page_count(sheet), 1);
  const std::string text = pdf::testing::pdf_text(sheet);
  EXPECT_TRUE(contains(text, "File: broken.pes")) << text;
  EXPECT_TRUE(contains(text, "This design could not be read: not a PES file")) << text;

  const fs::path all = scratch_.path() / "all.pdf";
  combined({good, broken, scratch_.file("gone.dst")}, all);
  const std::string combined_text = pdf::testing::pdf_text(all);
  EXPECT_FALSE(contains(combined_text, "File: broken.pes"));
  EXPECT_TRUE(contains(combined_text, "Left out, as they could not be read: broken.pes, gone.dst"))
      << combined_text;

  // A combined sheet whose designs all fail is still no empty document.
  const fs::path none = scratch_.path() / "none.pdf";
  combined({broken, scratch_.file("gone.dst")}, none);
  ASSERT_EQ(page_count(none), 2);
  EXPECT_TRUE(contains(pdf::testing::pdf_text(none), "File: gone.dst"));
}

TEST_F(SpecSheetPages, WordsLongerThanTheirLineBreakInsideTheLineOrCell) {
  const std::string name = "spring_collection_" + std::string(70, 'x') + "_final_version_3";
  const std::string long_design = design(name + ".pes", block_design({0xCC2233}, 30));
  const std::string other = design("other.pes", block_design({0x2040C0}, 30));
  const fs::path all = scratch_.path() / "all.pdf";
  combined({long_design, other}, all);

  const std::vector<PlacedWord> words = placed_words(all);
  const int summary_page = find_word(words, "Summary").page;
  // The table fills the usable width from the left margin: "Design" takes its first 0.28.
  const double design_column_right = kSideMargin + 0.28 * (kLandscapeWidth - 2 * kSideMargin);
  std::string summary_name;
  int formats_in_their_column = 0;
  for (const PlacedWord& word : words) {
    EXPECT_GE(word.left, kSideMargin - 0.5) << word.text;
    EXPECT_LE(word.right, kLandscapeWidth - kSideMargin + 0.5) << word.text;
    if (word.page == summary_page && word.text.find("xxxx") != std::string::npos) {
      EXPECT_LE(word.right, design_column_right) << word.text;
      summary_name += word.text;
    }
    formats_in_their_column +=
        word.page == summary_page && word.text == "PES" && word.left > design_column_right;
  }
  EXPECT_EQ(summary_name, name + ".pes");
  EXPECT_EQ(formats_in_their_column, 2);
}

TEST_F(SpecSheetPages, EverySwatchHasAGreyBorderEvenAWhiteOne) {
  const fs::path out = scratch_.path() / "out";
  separate({design("white.pes", block_design({0xFFFFFF, 0xCC2233}, 30))}, out);
  const fs::path sheet = out / "white_spec.pdf";
  // The chart's first column, 0.10 of the usable width, holds the swatches; at 144 dots per inch
  // the border 2 pt inside the cell's left edge lies on column 2 x 30.8.
  const PlacedWord catalogue = find_word(placed_words(sheet), "Catalog");
  const DecodedPng chart = pdf::testing::render_page(sheet, 2, 144);
  for (const double row_below_header : {1.0, 2.0}) {
    SCOPED_TRACE(row_below_header);
    // Rows are 18 pt tall (10 pt text, 4 pt padding above and below).
    const double centre = catalogue.bottom - row_below_header * 18 + 2;
    const int row = static_cast<int>((595.2756 - centre) * 2);
    int darkest = 255;
    for (int column = 60; column <= 63; ++column)
      darkest = std::min<int>(darkest, chart.at(column, row).red);
    EXPECT_LT(darkest, 200);
    EXPECT_GT(darkest, 60);  // grey, not the black grid
  }
}

TEST_F(SpecSheetPages, NamesAndNotesInOtherScriptsShowEveryCharacter) {
  const std::string name = "\u685C\u306E\u523A\u7E4D\u30B1\u30FC\u30AD";  // 桜の刺繍ケーキ
  const std::string note =
      "\u0412\u044B\u0448\u0438\u0432\u043A\u0430 "                    // Вышивка
      "\u039A\u03AD\u03BD\u03C4\u03B7\u03BC\u03B1 "                    // Κέντημα
      "\u91D1\u7CF8\u3067\u7E2B\u3046";                                // 金糸で縫う
  const std::string studio = "\u5DE5\u623F \u0401\u043B\u043A\u0430";  // 工房 Ёлка
  const embroidery::Pattern pattern = block_design({0xCC2233, 0x2040C0}, 30);
  const fs::path out = scratch_.path() / "out";
  fs::create_directories(out);
  const BackendRun result = run_backend_process(
      {"--action", "generate_pdf", "--files",
       nlohmann::json({design(name + ".pes", pattern)}).dump(), "--output_path", out.string(),
       "--separate_files", "true", "--pdf_notes", nlohmann::json({{name + ".pes", note}}).dump(),
       "--copyright_message", studio},
      scratch_.path());
  ASSERT_EQ(result.exit_status, 0) << result.standard_error;
  const fs::path plain = scratch_.path() / "plain";
  separate({design("latin.pes", pattern)}, plain);

  const fs::path sheet = out / (name + "_spec.pdf");
  const std::string text = pdf::testing::pdf_text(sheet);
  EXPECT_TRUE(contains(text, "File: " + name + ".pes")) << text;
  EXPECT_TRUE(contains(text, note)) << text;
  // On every page: the pages drawn again with the font still carry their header.
  int copyright_lines = 0;
  for (std::size_t at = text.find("\u00A9 " + studio + " 20"); at != std::string::npos;
       at = text.find("\u00A9 " + studio + " 20", at + 1))
    ++copyright_lines;
  EXPECT_EQ(copyright_lines, page_count(sheet)) << text;
  EXPECT_EQ(page_count(sheet), 2);
  EXPECT_FALSE(contains(text, "?")) << text;
  const std::vector<pdf::testing::FontRow> fonts = pdf::testing::pdf_fonts(sheet);
  const auto embedded = std::count_if(fonts.begin(), fonts.end(), [](const auto& font) {
    return font.embedded && font.type == "CID TrueType" &&
           font.name.ends_with("+WenQuanYiMicroHei");
  });
  EXPECT_EQ(embedded, 1);
  // A few dozen such characters cost a few kilobytes, not the font's megabytes.
  EXPECT_LT(fs::file_size(sheet), fs::file_size(plain / "latin_spec.pdf") + 100 * 1024);

  // A sheet whose text the standard fonts hold embeds nothing.
  for (const pdf::testing::FontRow& font : pdf::testing::pdf_fonts(plain / "latin_spec.pdf")) {
    EXPECT_TRUE(font.name.starts_with("Helvetica")) << font.name;
    EXPECT_FALSE(font.embedded) << font.name;
    EXPECT_EQ(font.encoding, "WinAnsi") << font.name;
  }
}

}  // namespace
}  // namespace cli
