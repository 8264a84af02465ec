/*
 * Checks how Table lays out and styles cells by building one-table documents and reading back
 * where each word landed, plus a few rendered pixels. The fixture's build places the table as the
 * only flowable in a small-page template inside a per-test scratch directory. Each test derives
 * expected positions from row heights, paddings and column widths, and compares them against the
 * frame constants. Style commands name cell ranges as {column, row} pairs, where negative indices
 * count back from the last column or row. The last test checks which table shapes and fonts the
 * constructor rejects by throwing PdfError.
 */
#include "platform/pdf/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pdf/pdf_error.h"
#include "platform/pdf/text_metrics.h"
#include "tests/cli/backend_process.h"
#include "tests/platform/pdf/document_builder.h"
#include "tests/platform/pdf/pdf_inspection.h"

namespace pdf {
namespace {

using testing::baseline_of;
using testing::find_word;
using testing::flowables;
using testing::kAscent;
using testing::kFrameBottom;
using testing::kFrameLeft;
using testing::kFrameTop;
using testing::kFrameWidth;
using testing::placed_words;

class TableTest : public ::testing::Test {
 protected:
  // Every call writes to the same file name, so a test that builds twice overwrites its first
  // document.
  std::filesystem::path build(std::unique_ptr<Table> table) {
    const auto path = scratch_.path() / "table.pdf";
    DocumentTemplate(testing::kSmallPage, testing::kSmallMargins)
        .build(path, flowables(std::move(table)));
    return path;
  }
  // gtest creates a new fixture for each test, so every test gets its own scratch directory.
  ScratchDirectory scratch_;
};

TEST_F(TableTest, DefaultCellsAreBottomLeftWithPaddingAndTheTableIsCentred) {
  // Row heights: one line 12 + padding 3 + 3 = 18; two lines 24 + 6 = 30.
  auto table = std::make_unique<Table>(std::vector<TableRow>{{"A1", "B1"}, {"A2", "two\nlines"}},
                                       std::vector<double>{100, 150});
  const auto words = placed_words(build(std::move(table)));
  // The 100 + 150 = 250 pt table is centred in the frame, so its left edge sits half the spare
  // width in from the frame's left.
  const double table_left = kFrameLeft + (kFrameWidth - 250) / 2;
  const auto a1 = find_word(words, "A1");
  // The default left padding is 6 pt.
  EXPECT_NEAR(a1.left, table_left + 6, 0.02);
  // Bottom-aligned: the baseline of the only line sits 12 - 10 above the bottom padding.
  EXPECT_NEAR(baseline_of(a1, 10), kFrameTop - 18 + 3 + 2, 0.05);
  // Column B starts 100 pt to the right, after column A's width, and also gets the 6 pt padding.
  EXPECT_NEAR(find_word(words, "B1").left, table_left + 100 + 6, 0.02);
  const auto a2 = find_word(words, "A2");
  const auto lines = find_word(words, "lines");
  // The second row's bottom is 18 + 30 below the frame top, and the lower of its two lines rests 3
  // + 2 above that bottom.
  EXPECT_NEAR(baseline_of(lines, 10), kFrameTop - 18 - 30 + 3 + 2, 0.05);
  // A bottom-aligned single line shares its baseline with the last line of the taller cell in the
  // same row.
  EXPECT_NEAR(baseline_of(a2, 10), baseline_of(lines, 10), 0.05);
  // Each earlier line sits one 12 pt line height higher.
  EXPECT_NEAR(baseline_of(find_word(words, "two"), 10), baseline_of(lines, 10) + 12, 0.05);
}

TEST_F(TableTest, StyleCommandsOverRangesWithNegativeIndices) {
  // In {column, row} terms, the first font command covers header row 0 across all columns, and the
  // two alignment commands cover columns 1 and 0 from row 1 to the last row.
  TableStyle style;
  style.font({0, 0}, {-1, 0}, "Helvetica-Bold")
      .font_size({0, 0}, {-1, -1}, 8)
      .vertical_alignment({0, 0}, {-1, -1}, VerticalAlignment::middle)
      .horizontal_alignment({1, 1}, {1, -1}, HorizontalAlignment::right)
      .horizontal_alignment({0, 1}, {0, -1}, HorizontalAlignment::centre)
      .padding({0, 0}, {-1, -1}, CellSide::top, 4)
      .padding({0, 0}, {-1, -1}, CellSide::bottom, 4)
      .padding({0, 0}, {-1, -1}, CellSide::right, 10)
      .font_size({5, 5}, {9, 9}, 30);  // outside the table: ignored
  auto table = std::make_unique<Table>(
      std::vector<TableRow>{{"Head", "Count"}, {"mid", "1,234"}, {"x", "5"}},
      std::vector<double>{120, 120}, style);
  const auto words = placed_words(build(std::move(table)));
  const double table_left = kFrameLeft + (kFrameWidth - 240) / 2;

  const auto head = find_word(words, "Head");
  // The word's drawn width equals the bold font's width at size 8, which proves both the font and
  // the size commands took effect.
  EXPECT_NEAR(head.right - head.left, string_width("Head", StandardFont::helvetica_bold, 8), 0.05);
  // Rows are 12 + 8 = 20 high; a middle-aligned line: baseline = bottom + (4 + 20 - 4 + 12)/2 - 8.
  EXPECT_NEAR(baseline_of(head, 8), kFrameTop - 20 + 8, 0.05);
  const auto count = find_word(words, "1,234");
  // Right alignment puts the text's right edge at the table's right edge less the 10 pt right
  // padding.
  EXPECT_NEAR(count.right, table_left + 240 - 10, 0.02);
  // The second row's bottom is two 20 pt rows below the frame top.
  EXPECT_NEAR(baseline_of(count, 8), kFrameTop - 40 + 8, 0.05);
  const auto mid = find_word(words, "mid");
  // Centring uses the space between the 6 pt left padding and the 10 pt right padding: 6 + (120 -
  // 16) / 2 = 58 pt from the table's left.
  EXPECT_NEAR((mid.left + mid.right) / 2, table_left + 6 + (120 - 6 - 10) / 2.0, 0.02);
  // "Count" is in row 0, outside the right-align range that starts at row 1, so it keeps the
  // default left alignment with 6 pt padding.
  EXPECT_NEAR(find_word(words, "Count").left, table_left + 120 + 6, 0.02);
}

TEST_F(TableTest, ParagraphCellsWrapAndMakeTheirRowTaller) {
  const StyleSheet styles = sample_style_sheet();
  const auto name = std::make_shared<Paragraph>("a long name that wraps inside its narrow cell",
                                                *styles.get("Normal"));
  TableStyle style;
  style.vertical_alignment({0, 0}, {-1, -1}, VerticalAlignment::top);
  auto table = std::make_unique<Table>(std::vector<TableRow>{{"1", name}, {"2", "below"}},
                                       std::vector<double>{40, 80}, style);
  const auto words = placed_words(build(std::move(table)));
  // The paragraph gets 80 - 12 = 68 pt; count its lines from the word positions.
  const auto first = find_word(words, "a");
  const auto last = find_word(words, "cell");
  // The line count comes from the vertical distance between the first and last words in 12 pt line
  // heights, plus one; for example, tops 24 pt apart give 3 lines.
  const int lines = static_cast<int>(std::lround((first.top - last.top) / 12)) + 1;
  EXPECT_GE(lines, 3);
  for (const auto& word : words) {
    if (word.text == "1" || word.text == "2" || word.text == "below") continue;
    // Paragraph words must end inside column 1: table left + 40 + 80, less the 6 pt right padding.
    EXPECT_LE(word.right, kFrameLeft + (kFrameWidth - 120) / 2 + 40 + 80 - 6 + 0.02) << word.text;
  }
  // Top alignment puts the first line's baseline 10 pt below the 3 pt top padding.
  EXPECT_NEAR(baseline_of(first, 10), kFrameTop - 3 - 10, 0.05);
  // The second row starts below all the paragraph's lines and the padding.
  EXPECT_NEAR(baseline_of(find_word(words, "below"), 10), kFrameTop - (lines * 12 + 6) - 3 - 10,
              0.05);
}

TEST_F(TableTest, SplitsBetweenRowsAcrossPagesWithoutRepeatingAny) {
  // Rows are 18 pt; the 248 pt frame holds 13 of them.
  std::vector<TableRow> rows;
  // This gives 30 rows of two single-line cells, each 18 pt high.
  for (int row = 0; row < 30; ++row) rows.push_back({"row" + std::to_string(row), "value"});
  TableStyle style;
  style.grid({0, 0}, {-1, -1}, 0.5, kBlack).background({0, 0}, {-1, 0}, kLightGrey);
  const auto path =
      build(std::make_unique<Table>(std::move(rows), std::vector<double>{100, 100}, style));
  // 13 + 13 + 4 rows fill three pages.
  EXPECT_EQ(testing::page_count(path), 3);
  const auto words = placed_words(path);
  int seen = 0;
  for (const auto& word : words) {
    if (word.text == "value") continue;
    SCOPED_TRACE(word.text);
    EXPECT_EQ(word.text, "row" + std::to_string(seen));
    // For example, row 13 is the 14th row, so it opens page 2.
    EXPECT_EQ(word.page, seen / 13 + 1);
    const int slot = seen % 13;
    // A row in slot s ends 18 × (s + 1) below the frame top, and its baseline sits 3 + 2 above
    // that.
    EXPECT_NEAR(baseline_of(word, 10), kFrameTop - 18 * (slot + 1) + 5, 0.05);
    ++seen;
  }
  EXPECT_EQ(seen, 30);

  // The header's grey shows only on the first page; the grid closes each part.
  const auto first = testing::render_page(path, 1, 72);
  const auto second = testing::render_page(path, 2, 72);
  // Rendering at 72 dpi makes one pixel per point; subtracting from a 300 pt page height turns the
  // PDF's upward y into an image row, here 9 pt into the first row.
  const int inside_header_row = static_cast<int>(300 - kFrameTop + 9);
  // The sample point is 50 pt into the 200 pt table, so it falls inside the first column.
  const int x = static_cast<int>(kFrameLeft + (kFrameWidth - 200) / 2 + 50);
  // 0xD3 is the red channel of kLightGrey.
  EXPECT_EQ(first.at(x, inside_header_row).red, 0xD3);
  // Page 2 opens with row 13, which has no background, so the pixel is white.
  EXPECT_EQ(second.at(x, inside_header_row).red, 0xFF);
  const int first_top_line = static_cast<int>(300 - kFrameTop);
  // The grid is drawn again along the top of the continued part, so this pixel is darker than the
  // grey.
  EXPECT_LT(second.at(x, first_top_line).red, 0xD3) << "a grid line along the top of page 2";
}

TEST_F(TableTest, RepeatedHeaderHeadsEveryPartAndStaysWithItsFirstRow) {
  // Rows are 18 pt; the 248 pt frame holds 13 of them, header included. A spacer leaves room for
  // the header alone on page 1, so the table starts on page 2 rather than strand its header.
  std::vector<TableRow> rows{{"head", "title"}};
  for (int row = 0; row < 30; ++row) rows.push_back({"row" + std::to_string(row), "value"});
  TableStyle style;
  style.grid({0, 0}, {-1, -1}, 0.5, kBlack).background({0, 0}, {-1, 0}, kLightGrey);
  // Row 0 is the header; 30 body rows follow it.
  auto table = std::make_unique<Table>(std::move(rows), std::vector<double>{100, 100}, style);
  table->set_repeat_rows(1);
  const auto path = scratch_.path() / "repeated.pdf";
  DocumentTemplate(testing::kSmallPage, testing::kSmallMargins)
      .build(path, flowables(std::make_unique<Spacer>(248 - 20), std::move(table)));
  // Each page holds the header plus 12 body rows, so the 30 rows fill pages 2 to 4 with 12, 12 and
  // 6 rows.
  EXPECT_EQ(testing::page_count(path), 4);
  int seen = 0;
  int heads = 0;
  for (const auto& word : placed_words(path)) {
    if (word.text == "value" || word.text == "title") continue;
    SCOPED_TRACE(word.text + " on page " + std::to_string(word.page));
    EXPECT_GE(word.page, 2);
    if (word.text == "head") {
      EXPECT_NEAR(baseline_of(word, 10), kFrameTop - 18 + 5, 0.05) << "the header tops the page";
      ++heads;
      continue;
    }
    EXPECT_EQ(word.text, "row" + std::to_string(seen));
    // Page numbers start from 2 because page 1 holds only the spacer.
    EXPECT_EQ(word.page, seen / 12 + 2);
    // Slot 0 sits below the header, so a body row's bottom is 18 × (slot + 2) below the frame top.
    EXPECT_NEAR(baseline_of(word, 10), kFrameTop - 18 * (seen % 12 + 2) + 5, 0.05);
    ++seen;
  }
  EXPECT_EQ(seen, 30);
  EXPECT_EQ(heads, 3);
  // The repeated header keeps its grey.
  const auto third = testing::render_page(path, 3, 72);
  const int inside_header_row = static_cast<int>(300 - kFrameTop + 9);
  const int x = static_cast<int>(kFrameLeft + (kFrameWidth - 200) / 2 + 50);
  // The third page shows a repeated copy of the header, and the background command for row 0 still
  // applies to it.
  EXPECT_EQ(third.at(x, inside_header_row).red, 0xD3);
}

// A row shorter than the column list is accepted; a longer row, an empty column list, or a font
// outside the supported set throws PdfError.
TEST(TableShape, RowsMayBeShortButNotLong) {
  EXPECT_NO_THROW(Table({{"a"}, {"b", "c"}}, {10, 10}));
  EXPECT_THROW(Table({{"a", "b", "c"}}, {10, 10}), PdfError);
  EXPECT_THROW(Table({{"a"}}, {}), PdfError);
  TableStyle unknown_font;
  unknown_font.font({0, 0}, {-1, -1}, "Courier");
  EXPECT_THROW(Table({{"a"}}, {10}, unknown_font), PdfError);
}

}  // namespace
}  // namespace pdf
