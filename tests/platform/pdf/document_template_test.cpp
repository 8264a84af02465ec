/*
 * Builds documents on the small page through the fixture and finds where text landed by its
 * extracted word boxes, checking positions against the frame edges from document_builder.h. Box
 * has a fixed size, which lets tests control heights exactly and see the width offered to an
 * element. The tests cover vertical order with space before and after, moving on to a new page,
 * oversized elements, page breaks that must add no blank page, empty content, page callbacks,
 * byte-identical output and a failed write.
 */
#include "platform/pdf/document_template.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pdf/paragraph.h"
#include "platform/pdf/pdf_error.h"
#include "tests/cli/backend_process.h"
#include "tests/platform/pdf/document_builder.h"
#include "tests/platform/pdf/pdf_inspection.h"

namespace pdf {
namespace {

using testing::find_word;
using testing::flowables;
using testing::kAscent;
using testing::kFrameBottom;
using testing::kFrameLeft;
using testing::kFrameTop;
using testing::kFrameWidth;
using testing::placed_words;

// A custom element: a fixed size, its label drawn at its own origin, and the room it was
// offered remembered.
class Box : public Flowable {
 public:
  Box(std::string label, double width, double height)
      : label_(std::move(label)), width_(width), height_(height) {}
  // Box returns its fixed size whatever it is offered, so it can be wider than the frame or taller
  // than a page.
  Size wrap(double available_width, double) override {
    if (offered_width != nullptr) *offered_width = available_width;
    return {width_, height_};
  }
  // The label is drawn at (0, 0), the element's own origin, which the layout places at the box's
  // bottom. With set_font off, the label uses whatever font the canvas currently holds.
  void draw() override {
    if (set_font) canvas().set_font("Helvetica", 10);
    canvas().draw_string(0, 0, label_);
  }
  double* offered_width = nullptr;  // where to note the width offered, if anywhere
  bool set_font = true;             // otherwise the label shows the canvas's default font

 private:
  std::string label_;
  double width_;
  double height_;
};

class DocumentTemplateTest : public ::testing::Test {
 protected:
  // Both callbacks default to empty, so tests without headers pass only the content.
  std::filesystem::path build(FlowableList content, const PageCallback& first = {},
                              const PageCallback& later = {}) {
    const auto path = scratch_.path() / "document.pdf";
    DocumentTemplate(testing::kSmallPage, testing::kSmallMargins)
        .build(path, std::move(content), first, later);
    return path;
  }
  static std::unique_ptr<Paragraph> paragraph(const std::string& text, const std::string& style) {
    return std::make_unique<Paragraph>(text, *sample_style_sheet().get(style));
  }
  // The baseline of a Box's label is the box's bottom.
  static double box_bottom(const testing::PlacedWord& word) { return word.top - kAscent * 10; }

  ScratchDirectory scratch_;
};

TEST_F(DocumentTemplateTest, ElementsGoTopToBottomWithSpaceBeforeDroppedAtTheTop) {
  // Heading2 has 12 before and 6 after; Normal has none.
  const auto path = build(flowables(paragraph("Heading", "Heading2"), paragraph("Body", "Normal"),
                                    std::make_unique<Spacer>(20), paragraph("Second", "Heading2"),
                                    std::make_unique<Box>("box", 50, 30)));
  const auto words = placed_words(path);
  // The heading's 12 pt space before is dropped at the top of the frame, so its line starts at
  // kFrameTop and its baseline lies 14 below. kAscent times the size turns a word's top into its
  // baseline.
  const double heading_baseline = kFrameTop - 14;
  EXPECT_NEAR(find_word(words, "Heading").top - kAscent * 14, heading_baseline, 0.05);
  EXPECT_NEAR(find_word(words, "Heading").left, kFrameLeft, 0.02);
  // The heading uses 18 pt of height plus 6 pt after it. Normal's baseline then sits 10 below the
  // top of its line.
  const double body_top = kFrameTop - 18 - 6;
  EXPECT_NEAR(find_word(words, "Body").top - kAscent * 10, body_top - 10, 0.05);
  // Below Body's 12 pt line come the 20 pt spacer and Second's 12 pt space before, which is kept
  // because it is not at the top of the frame. The box then sits under Second's 18 pt line and 6
  // pt after, with its bottom a further 30 lower.
  const double second_top = body_top - 12 - 20 - 12;
  EXPECT_NEAR(find_word(words, "Second").top - kAscent * 14, second_top - 14, 0.05);
  EXPECT_NEAR(box_bottom(find_word(words, "box")), second_top - 18 - 6 - 30, 0.05);
}

TEST_F(DocumentTemplateTest, ElementsMoveToTheNextPageWhenTheFrameIsFull) {
  // The frame is 248 high: two 100 pt boxes fit, the third does not.
  const auto path =
      build(flowables(std::make_unique<Box>("one", 10, 100), std::make_unique<Box>("two", 10, 100),
                      std::make_unique<Box>("three", 10, 100)));
  EXPECT_EQ(testing::page_count(path), 2);
  const auto words = placed_words(path);
  EXPECT_EQ(find_word(words, "two").page, 1);
  // "two" ends 200 below the frame top. "three" is the first element on page 2, so its bottom lies
  // 100 below the top.
  EXPECT_NEAR(box_bottom(find_word(words, "two")), kFrameTop - 200, 0.05);
  const auto three = find_word(words, "three");
  EXPECT_EQ(three.page, 2);
  EXPECT_NEAR(box_bottom(three), kFrameTop - 100, 0.05);
}

TEST_F(DocumentTemplateTest, CustomElementsAreOfferedTheFrameWidthAndAligned) {
  auto box = std::make_unique<Box>("wide", 400, 20);  // wider than the 348 pt frame
  double offered_width = 0.0;
  box->offered_width = &offered_width;
  const auto path = build(flowables(std::move(box)));
  // The width offered is the frame width, the page width less both margins and both paddings, not
  // the 400 that the box asks for. The box is still placed from the frame's left edge.
  EXPECT_DOUBLE_EQ(offered_width, 400 - 40 - 2 * kFramePadding);
  EXPECT_NEAR(find_word(placed_words(path), "wide").left, kFrameLeft, 0.02);
}

TEST_F(DocumentTemplateTest, AnElementTallerThanAnyPageOverflowsAFreshPageOnce) {
  // The giant fits no frame, so it takes page 2 to itself, and "after" starts page 3 at its top.
  const auto path = build(flowables(std::make_unique<Box>("before", 10, 50),
                                    std::make_unique<Box>("giant", 10, 1000),
                                    std::make_unique<Box>("after", 10, 20)));
  EXPECT_EQ(testing::page_count(path), 3);
  const auto words = placed_words(path);
  EXPECT_EQ(find_word(words, "before").page, 1);
  EXPECT_EQ(find_word(words, "after").page, 3);
  EXPECT_NEAR(box_bottom(find_word(words, "after")), kFrameTop - 20, 0.05);
  // The giant's own origin lies far below its page; nothing of it is on page 1.
  EXPECT_TRUE(testing::page_words(words, 2).empty());
}

TEST_F(DocumentTemplateTest, PageBreaksMakeNoBlankPages) {
  struct Case {
    const char* name;
    std::function<FlowableList()> content;
    int pages;
  };
  // In these cases a break with nothing after it, or before any content, adds no page. Consecutive
  // breaks count once, a break right after a box that fills the frame adds no empty page, and
  // breaks alone give no pages.
  const Case cases[] = {
      {"break at the end",
       [] { return flowables(paragraph("a", "Normal"), std::make_unique<PageBreak>()); }, 1},
      {"break at the start",
       [] { return flowables(std::make_unique<PageBreak>(), paragraph("a", "Normal")); }, 1},
      {"two breaks in a row",
       [] {
         return flowables(paragraph("a", "Normal"), std::make_unique<PageBreak>(),
                          std::make_unique<PageBreak>(), paragraph("b", "Normal"));
       },
       2},
      {"break after a full page",
       [] {
         return flowables(std::make_unique<Box>("x", 10, 248), std::make_unique<PageBreak>(),
                          paragraph("b", "Normal"));
       },
       2},
      {"only breaks", [] { return flowables(std::make_unique<PageBreak>()); }, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto path = build(test.content());
    // qpdf_check must pass in every case, including the one with zero pages.
    EXPECT_TRUE(testing::qpdf_check(path));
    EXPECT_EQ(testing::page_count(path), test.pages);
  }
}

TEST_F(DocumentTemplateTest, EmptyContentIsAValidPdfWithoutPages) {
  int callbacks = 0;
  const auto count = [&](Canvas&, const DocumentTemplate&) { ++callbacks; };
  // With no elements there are no pages, so no callback runs, yet the file must still be a valid
  // PDF.
  const auto path = build({}, count, count);
  EXPECT_TRUE(testing::qpdf_check(path));
  EXPECT_EQ(testing::page_count(path), 0);
  EXPECT_EQ(callbacks, 0);
}

TEST_F(DocumentTemplateTest, CallbacksDrawEveryPageBeforeItsContent) {
  std::vector<std::string> calls;
  // Returns a callback that records its kind and stamps the kind plus the call count. Page 1
  // therefore reads first1, and later pages read later2 and later3.
  const auto header = [&](const char* kind) {
    return [&calls, kind](Canvas& canvas, const DocumentTemplate& document) {
      calls.push_back(kind);
      // The template tells the callback where the page and margins are.
      canvas.set_font("Helvetica-Bold", 20);  // must not leak into the content
      canvas.draw_string(document.left_margin(), document.page_size().height - 12,
                         std::string(kind) + std::to_string(calls.size()));
    };
  };
  FlowableList content;
  for (int page = 1; page <= 3; ++page) {
    // Each 200 pt box fills a page by itself, because two would need 400 pt, so the content makes
    // three pages.
    auto box = std::make_unique<Box>("p" + std::to_string(page), 10, 200);
    box->set_font = false;
    content.push_back(std::move(box));
  }
  const auto path = build(std::move(content), header("first"), header("later"));
  // The first callback runs once, for page 1, and the later callback runs once for each page after
  // it.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "later", "later"}));
  const auto words = placed_words(path);
  const std::string expected[] = {"first1", "later2", "later3"};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const auto word = find_word(words, expected[page - 1]);
    EXPECT_EQ(word.page, page);
    EXPECT_NEAR(word.left, 20, 0.02);
    // Drawn in the default Helvetica 12, not in the header's font: word boxes span
    // 0.925 of the size.
    const auto content = find_word(words, "p" + std::to_string(page));
    EXPECT_NEAR(content.top - content.bottom, 0.925 * 12, 0.05);
    EXPECT_EQ(content.page, page);
  }
}

TEST_F(DocumentTemplateTest, SameContentGivesTheSameBytes) {
  // A4 landscape with its own margins; the same template object builds all three outputs.
  const DocumentTemplate document(kA4Landscape, {28.8, 28.8, 57.6, 36});
  const auto content = [] {
    return flowables(paragraph("<b>File:</b> design.pes", "Heading2"),
                     paragraph("\xC2\xA9 body text", "Normal"), std::make_unique<PageBreak>(),
                     paragraph("second page", "Italic"));
  };
  const auto first = document.build_bytes(content());
  const auto second = document.build_bytes(content());
  EXPECT_EQ(first, second);
  const std::string text(first.begin(), first.end());
  // A creation date or a file ID would differ from run to run, so their absence is part of what
  // makes the bytes repeatable.
  EXPECT_EQ(text.find("/CreationDate"), std::string::npos);
  EXPECT_EQ(text.find("/ID"), std::string::npos);
  EXPECT_NE(text.find("/FlateDecode"), std::string::npos) << "content streams are compressed";

  const auto path = scratch_.path() / "a4.pdf";
  document.build(path, content());
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
  // build must write exactly the bytes that build_bytes returns.
  EXPECT_EQ(written, first);
  const auto info = testing::run_command("pdfinfo " + testing::quoted(path)).output;
  // pdfinfo reports A4 in landscape as 841.89 by 595.276 points.
  EXPECT_NE(info.find("841.89 x 595.276 pts (A4)"), std::string::npos) << info;
}

TEST_F(DocumentTemplateTest, AFailedWriteLeavesNoFile) {
  const DocumentTemplate document(testing::kSmallPage, testing::kSmallMargins);
  const auto missing_directory = scratch_.path() / "missing" / "out.pdf";
  // The parent directory does not exist, so the write fails. The error must be a PdfError, and no
  // partial file may remain.
  EXPECT_THROW(document.build(missing_directory, flowables(paragraph("a", "Normal"))), PdfError);
  EXPECT_FALSE(std::filesystem::exists(missing_directory));
}

}  // namespace
}  // namespace pdf
