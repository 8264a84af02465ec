/*
 * Tests markup parsing, style inheritance, greedy text wrapping and paragraph layout. The layout
 * tests build real PDFs and read them back with the inspection helpers. parse_markup turns tagged
 * text into runs that carry bold and italic flags or a line break, and escape_markup must
 * round-trip through it. Styles come from sample_style_sheet and are flattened by resolve. Each
 * layout test renders onto the small page with DocumentTemplate, then compares the word boxes
 * pdftotext reports against positions computed from string_width, the 10 pt font with 12 pt
 * leading, and the frame's inner edges.
 */
#include "platform/pdf/paragraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pdf/paragraph_lines.h"
#include "platform/pdf/paragraph_markup.h"
#include "platform/pdf/pdf_error.h"
#include "platform/pdf/text_metrics.h"
#include "tests/cli/backend_process.h"
#include "tests/platform/pdf/document_builder.h"
#include "tests/platform/pdf/pdf_inspection.h"

namespace pdf {
namespace {

using testing::find_word;
using testing::flowables;
using testing::kAscent;
using testing::placed_words;

// One run starts at each change of bold or italic. Entities decode inside the run that holds them,
// so "&lt;x&gt; &amp;" becomes the single run "<x> &". The forms "<br/>" and "<br />" both give a
// line-break run.
TEST(ParagraphMarkup, RunsCarryBoldItalicBreaksAndEntities) {
  const auto runs = parse_markup("a <b>b <i>c</i></b><i>d</i><br/>&lt;x&gt; &amp;<br />e");
  struct Expected {
    bool line_break;
    std::string text;
    bool bold;
    bool italic;
  };
  const std::vector<Expected> expected = {
      {false, "a ", false, false}, {false, "b ", true, false}, {false, "c", true, true},
      {false, "d", false, true},   {true, "", false, false},   {false, "<x> &", false, false},
      {true, "", false, false},    {false, "e", false, false}};
  // The sizes must agree before the loop indexes both vectors with the same index.
  ASSERT_EQ(runs.size(), expected.size());
  for (std::size_t index = 0; index < runs.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(runs[index].line_break, expected[index].line_break);
    // For a break run only the flag is compared; its text and style fields are not checked.
    if (runs[index].line_break) continue;
    EXPECT_EQ(runs[index].text, expected[index].text);
    EXPECT_EQ(runs[index].bold, expected[index].bold);
    EXPECT_EQ(runs[index].italic, expected[index].italic);
  }
}

// Each input fails in a different way: an unclosed tag, a close without an open, an unknown tag, a
// bare '<', a bare '&', an entity outside the accepted set, and crossed nesting.
TEST(ParagraphMarkup, MalformedMarkupIsAnError) {
  for (const char* markup :
       {"<b>open", "close</b>", "<u>under</u>", "a < b", "fish & chips", "&quot;", "<i></b>"}) {
    SCOPED_TRACE(markup);
    EXPECT_THROW(parse_markup(markup), PdfError);
  }
}

TEST(ParagraphMarkup, EscapingShowsTextAsItIs) {
  const std::string text = "R&D <draft> \"v2\"";
  // Only '&', '<' and '>' are escaped; double quotes pass through unchanged.
  EXPECT_EQ(escape_markup(text), "R&amp;D &lt;draft&gt; \"v2\"");
  // Because the escaped text has no tags, the round trip gives exactly one run holding the
  // original characters.
  const auto runs = parse_markup(escape_markup(text));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, text);
}

TEST(ParagraphStyles, DerivedStylesInheritWhatTheyDoNotSet) {
  StyleSheet styles = sample_style_sheet();
  const ResolvedParagraphStyle normal = resolve(*styles.get("Normal"));
  EXPECT_EQ(normal.font, StandardFont::helvetica);
  EXPECT_EQ(normal.font_size, 10);
  EXPECT_EQ(normal.leading, 12);
  const ResolvedParagraphStyle italic = resolve(*styles.get("Italic"));
  EXPECT_EQ(italic.font, StandardFont::helvetica_oblique);
  EXPECT_EQ(italic.font_size, 10);
  const ResolvedParagraphStyle heading = resolve(*styles.get("Heading2"));
  EXPECT_EQ(heading.font, StandardFont::helvetica_bold);
  EXPECT_EQ(heading.font_size, 14);
  EXPECT_EQ(heading.leading, 18);
  EXPECT_EQ(heading.space_before, 12);
  EXPECT_EQ(heading.space_after, 6);

  // This style sets only font_size and space_after, so resolve takes font, leading and
  // space_before from Heading2 through the parent pointer.
  styles.add({.name = "CustomHeading",
              .parent = styles.get("Heading2"),
              .font_size = 16,
              .space_after = 8});
  const ResolvedParagraphStyle custom = resolve(*styles.get("CustomHeading"));
  EXPECT_EQ(custom.font, StandardFont::helvetica_bold);
  EXPECT_EQ(custom.font_size, 16);
  EXPECT_EQ(custom.leading, 18);
  EXPECT_EQ(custom.space_before, 12);
  EXPECT_EQ(custom.space_after, 8);

  // A duplicate name, a missing name and an unknown font name each throw PdfError; the font name
  // is checked when the Paragraph is built.
  EXPECT_THROW(styles.add({.name = "Normal"}), PdfError);
  EXPECT_THROW(styles.get("Missing"), PdfError);
  EXPECT_THROW(Paragraph("x", ParagraphStyle{.name = "Bad", .font_name = "Arial"}), PdfError);
}

// Each test writes to the same file name in its own scratch directory and measures positions
// against the small page's frame.
class ParagraphLayoutTest : public ::testing::Test {
 protected:
  std::filesystem::path build(FlowableList content) {
    const auto path = scratch_.path() / "paragraph.pdf";
    DocumentTemplate(testing::kSmallPage, testing::kSmallMargins).build(path, std::move(content));
    return path;
  }
  // The frame's inner left edge and top on the small page.
  static constexpr double kLeft = 20 + kFramePadding;
  // The frame top is measured up from the bottom: page height minus the top margin minus the
  // padding.
  static constexpr double kTop = 300 - 20 - kFramePadding;

  StyleSheet styles_ = sample_style_sheet();
  ScratchDirectory scratch_;
};

TEST_F(ParagraphLayoutTest, WrapsWholeWordsAtTheMeasuredWidth) {
  // Words of known widths in Helvetica 10; the frame is 348 pt wide.
  std::string text;
  // This gives 40 words, word0 to word39, each followed by one space.
  for (int word = 0; word < 40; ++word) text += "word" + std::to_string(word) + " ";
  const auto path = build(flowables(std::make_unique<Paragraph>(text, *styles_.get("Normal"))));

  const auto words = placed_words(path);
  ASSERT_EQ(words.size(), 40u);
  // 400 minus two 20 pt margins minus padding on both sides; the existing comment puts this at 348
  // pt.
  const double frame_width = 400 - 40 - 2 * kFramePadding;
  const double space = string_width(" ", StandardFont::helvetica, 10);
  // The first baseline lies one font size (10 pt) below the frame top; each later line is 12 pt
  // lower.
  double line_baseline = kTop - 10;
  double expected_left = kLeft;
  for (std::size_t index = 0; index < words.size(); ++index) {
    SCOPED_TRACE(words[index].text);
    const double width = string_width(words[index].text, StandardFont::helvetica, 10);
    // This models greedy wrapping: a word stays on the line while its right edge is within the
    // frame. The 1e-6 lets a word ending exactly on the edge stay.
    if (expected_left + width > kLeft + frame_width + 1e-6) {
      // The word did not fit: it starts the next line, and the line before was full.
      expected_left = kLeft;
      line_baseline -= 12;
    }
    EXPECT_EQ(words[index].text, "word" + std::to_string(index));
    EXPECT_NEAR(words[index].left, expected_left, 0.02);
    // Subtracting kAscent times the size turns pdftotext's box top into the baseline, as
    // baseline_of does.
    EXPECT_NEAR(words[index].top - kAscent * 10, line_baseline, 0.05);
    expected_left += width + space;
  }
  // This guards against the text fitting on one or two lines, which would leave wrapping untested.
  EXPECT_LT(line_baseline, kTop - 10 - 12) << "the text needs several lines";
}

TEST_F(ParagraphLayoutTest, MarkupFontsBreaksAlignmentAndColour) {
  styles_.add({.name = "Centred",
               .parent = styles_.get("Normal"),
               .alignment = HorizontalAlignment::centre,
               .text_color = rgb8(255, 0, 0)});
  styles_.add(
      {.name = "Right", .parent = styles_.get("Normal"), .alignment = HorizontalAlignment::right});
  const auto path =
      build(flowables(std::make_unique<Paragraph>(
                          "<b>Notes:</b><br/>first &amp; <i>second</i><br/><b><i>both</i></b>",
                          *styles_.get("Normal")),
                      std::make_unique<Paragraph>("middle", *styles_.get("Centred")),
                      std::make_unique<Paragraph>("edge", *styles_.get("Right"))));
  const auto words = placed_words(path);
  const auto notes = find_word(words, "Notes:");
  const auto first = find_word(words, "first");
  const auto second = find_word(words, "second");
  const auto both = find_word(words, "both");
  EXPECT_NEAR(notes.top - kAscent * 10, kTop - 10, 0.05);
  EXPECT_NEAR(first.top - notes.top, -12, 0.05);
  EXPECT_NEAR(both.top - first.top, -12, 0.05);
  EXPECT_NEAR(notes.right - notes.left, string_width("Notes:", StandardFont::helvetica_bold, 10),
              0.05);
  // "second" begins after "first & " measured in regular Helvetica. That shows "&amp;" became one
  // '&' and the space after it was kept.
  const double second_left = kLeft + string_width("first & ", StandardFont::helvetica, 10);
  EXPECT_NEAR(second.left, second_left, 0.02);
  EXPECT_NEAR(both.right - both.left,
              string_width("both", StandardFont::helvetica_bold_oblique, 10), 0.05);

  const double frame_width = 400 - 40 - 2 * kFramePadding;
  const auto middle = find_word(words, "middle");
  // A centred word has its midpoint on the frame's centre line; a right-aligned word ends on the
  // frame's right edge.
  EXPECT_NEAR((middle.left + middle.right) / 2, kLeft + frame_width / 2, 0.02);
  EXPECT_NEAR(find_word(words, "edge").right, kLeft + frame_width, 0.02);

  const auto fonts = testing::pdf_fonts(path);
  // The four fonts are regular for the plain text, bold for "Notes:", oblique for "second" and
  // bold oblique for "both".
  EXPECT_EQ(fonts.size(), 4u);
  // The page is rendered at 144 dpi. Both loops stop at the first strongly red pixel, which can
  // only come from the centred style's text colour.
  const auto image = testing::render_page(path, 1, 144);
  bool red_text = false;
  for (int row = 0; row < image.height && !red_text; ++row) {
    for (int column = 0; column < image.width && !red_text; ++column) {
      const auto pixel = image.at(column, row);
      red_text = pixel.red > 200 && pixel.green < 80 && pixel.blue < 80;
    }
  }
  EXPECT_TRUE(red_text) << "the centred style's colour";
}

TEST(WrapText, GreedyAtWhiteSpaceAndInsideWordsWiderThanTheLine) {
  const auto wrap = [](std::string_view text, double limit) {
    return wrap_text(text, limit, StandardFont::helvetica, 10);
  };
  const double two_words = string_width("aaa bbb", StandardFont::helvetica, 10);
  // Leading, trailing and repeated white space collapse to single spaces between words. "aaa bbb"
  // exactly fills the limit, so "ccc" starts the second line.
  EXPECT_EQ(wrap("  aaa   bbb ccc ", two_words), (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_EQ(wrap("aaa bbb", two_words), std::vector<std::string>{"aaa bbb"});  // exactly as wide
  EXPECT_TRUE(wrap(" \t ", 100).empty());
  // The long word starts a line of its own, fills each line it needs, and what follows its last
  // part joins that part's line.
  const double four_letters = string_width("abcd", StandardFont::helvetica, 10);
  // Worked trace: "x" is placed; "abcdefghij" cannot follow it, so it starts a new line and is cut
  // into "abcd" and "efghi", each filling the limit. Its last part "j" then takes " y" onto its
  // line.
  EXPECT_EQ(wrap("x abcdefghij y", four_letters),
            (std::vector<std::string>{"x", "abcd", "efghi", "j y"}));  // efghi is as wide as abcd
  // However narrow the line, each part holds a character; UTF-8 is cut between characters.
  EXPECT_EQ(wrap("a\u00e9b", 1), (std::vector<std::string>{"a", "\u00e9", "b"}));
}

TEST_F(ParagraphLayoutTest, AWordWiderThanTheLineBreaksInsideIt) {
  // Each long word therefore has to be broken at least once.
  const std::string long_word(38, 'W');  // 359 pt: wider than the 348 pt frame
  const auto path = build(flowables(std::make_unique<Paragraph>(
      "short " + long_word + " tail <b>Bold:</b>" + long_word, *styles_.get("Normal"))));
  const double frame_width = 400 - 40 - 2 * kFramePadding;
  const auto words = placed_words(path);
  std::vector<std::string> texts;
  for (const auto& word : words) {
    texts.push_back(word.text);
    EXPECT_GE(word.left, kLeft - 0.02) << word.text;
    EXPECT_LE(word.right, kLeft + frame_width + 0.02) << word.text;
  }
  // 36 W fill a line; the bold part of the second word comes first on its line.
  const std::string full_line(36, 'W');
  // The first long word gives a 36-W line and then "WW". "tail" joins that "WW" line. Because no
  // space follows "</b>", "Bold:" and the second long word form one word, which starts a new line.
  EXPECT_EQ(texts, (std::vector<std::string>{"short", full_line, "WW", "tail",
                                             "Bold:" + std::string(34, 'W'), "WWWW"}));
  // "short" sits alone on the first line because the long word cannot follow it, so the full line
  // lies one leading (12 pt) lower.
  EXPECT_NEAR(find_word(words, "short").top - find_word(words, full_line).top, 12, 0.05);
}

TEST_F(ParagraphLayoutTest, SplitsBetweenLinesAcrossPages) {
  // The frame holds 248 pt: 20 lines of 12 pt.
  std::string text;
  // Every line ends with a break, so the paragraph is 30 one-word lines.
  for (int line = 0; line < 30; ++line) text += "line" + std::to_string(line) + "<br/>";
  const auto path = build(flowables(std::make_unique<Paragraph>(text, *styles_.get("Normal"))));
  EXPECT_EQ(testing::page_count(path), 2);
  const auto words = placed_words(path);
  ASSERT_EQ(words.size(), 30u);
  for (int line = 0; line < 30; ++line) {
    SCOPED_TRACE(line);
    const auto& word = words[line];
    EXPECT_EQ(word.text, "line" + std::to_string(line));
    // On page 2 the rows restart from the frame top, hence row = line - 20.
    EXPECT_EQ(word.page, line < 20 ? 1 : 2);
    const int row = line < 20 ? line : line - 20;
    EXPECT_NEAR(word.top - kAscent * 10, kTop - 10 - 12 * row, 0.05);
  }
}

}  // namespace
}  // namespace pdf
