/*
 * Draws small PDF pages through Canvas and then checks them from outside the library. It looks at
 * word boxes and text taken from the file, at the font and image resource lists, and at pixels of
 * the page rendered at 72 dpi, where one pixel equals one point. Text positions are compared with
 * string_width and encoded_width, and image positions with the geometry of their boxes. Every test
 * writes to the same path inside the fixture's scratch directory.
 */
#include "platform/pdf/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/pdf/cp1252.h"
#include "platform/pdf/pdf_error.h"
#include "platform/pdf/text_metrics.h"
#include "tests/cli/backend_process.h"
#include "tests/platform/pdf/document_builder.h"
#include "tests/platform/pdf/pdf_inspection.h"
#include "tests/platform/pdf/test_images.h"

namespace pdf {
namespace {

using testing::baseline_of;
using testing::draw_single_page;
using testing::find_word;
using testing::kAscent;
using testing::placed_words;

// This tolerance is in points and applies to word edges compared with the coordinates they were
// drawn at.
constexpr double kPositionTolerance = 0.02;

// Bounding box of the pixels of a rendering (rows from the top) that `match` accepts.
struct PixelBox {
  // The box starts inverted so that the first matching pixel sets all four edges. If no pixel
  // matches, right stays below left.
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

template <typename Match>
PixelBox pixel_box(const raster::testing::DecodedPng& image, Match match) {
  PixelBox box;
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      if (!match(image.at(column, row))) continue;
      box.left = std::min(box.left, column);
      box.right = std::max(box.right, column);
      box.top = std::min(box.top, row);
      box.bottom = std::max(box.bottom, row);
    }
  }
  return box;
}

bool reddish(raster::Rgba pixel) {
  // The thresholds are loose, so a rendered pixel counts as a colour without matching it exactly.
  return pixel.red > 200 && pixel.green < 60 && pixel.blue < 60;
}
bool bluish(raster::Rgba pixel) {
  return pixel.blue > 200 && pixel.red < 60 && pixel.green < 60;
}
bool blackish(raster::Rgba pixel) {
  return pixel.red < 60 && pixel.green < 60 && pixel.blue < 60;
}
bool whitish(raster::Rgba pixel) {
  return pixel.red > 240 && pixel.green > 240 && pixel.blue > 240;
}

class CanvasTest : public ::testing::Test {
 protected:
  std::filesystem::path pdf_path() const { return scratch_.path() / "canvas.pdf"; }
  ScratchDirectory scratch_;
};

TEST_F(CanvasTest, StringsSitOnTheirBaselineWithTheMeasuredWidth) {
  draw_single_page(pdf_path(), [](Canvas& canvas) {
    canvas.set_font("Helvetica", 12);
    canvas.draw_string(100, 200, "Left");
    canvas.set_font("Helvetica-Bold", 9);
    canvas.draw_centred_string(300, 150, "Centred");
    canvas.set_font(StandardFont::helvetica_oblique, 8);
    canvas.draw_string(50, 60, "\xC2\xA9 Studio 2025");
  });
  const auto words = placed_words(pdf_path());

  const auto left = find_word(words, "Left");
  EXPECT_NEAR(left.left, 100, kPositionTolerance);
  // The extracted width must match string_width for the same face and size within 0.05 pt. The
  // baseline must also match the y given to draw_string.
  EXPECT_NEAR(left.right - left.left, string_width("Left", StandardFont::helvetica, 12), 0.05);
  EXPECT_NEAR(baseline_of(left, 12), 200, 0.05);

  const auto centred = find_word(words, "Centred");
  // A centred string is checked by the midpoint of its word box, which must fall on the given x.
  EXPECT_NEAR((centred.left + centred.right) / 2, 300, kPositionTolerance);
  EXPECT_NEAR(baseline_of(centred, 9), 150, 0.05);

  EXPECT_NEAR(find_word(words, "\xC2\xA9").left, 50, kPositionTolerance);
  // The whole string must come back from the PDF text as the same UTF-8, so it survives the round
  // trip through the page's font encoding.
  EXPECT_NE(testing::pdf_text(pdf_path()).find("\xC2\xA9 Studio 2025"), std::string::npos);
}

// Every printable code in every face, measured by poppler against our tables: each character
// sits between two bars, and the word's width less two bars is the character's advance.
TEST_F(CanvasTest, PdfReadersAgreeWithOurWidthForEveryCharacter) {
  constexpr double kSize = 20;
  constexpr int kColumns = 10;
  const PageSize page{1000, 600};
  const StandardFont fonts[] = {StandardFont::helvetica, StandardFont::helvetica_bold,
                                StandardFont::helvetica_oblique,
                                StandardFont::helvetica_bold_oblique};
  for (const StandardFont font : fonts) {
    SCOPED_TRACE(font_name(font));
    std::map<std::pair<int, int>, int> code_at;  // (column, row) -> code
    draw_single_page(
        pdf_path(),
        [&](Canvas& canvas) {
          canvas.set_font(font, kSize);
          int slot = 0;
          // Codes 0x21 to 0xFF, less 0xA0, fill 222 slots at ten per row. For example, code 0xA1
          // takes slot 127, which is column 7 and row 12, drawn at (685, 282). Row 22 is the last
          // one, at y 42.
          for (int code = 0x21; code <= 0xFF; ++code) {
            if (code == 0xA0) continue;  // a space: it would split the word
            const int column = slot % kColumns;
            const int row = slot / kColumns;
            code_at[{column, row}] = code;
            // draw_encoded_string takes bytes already in the font encoding, unlike the UTF-8
            // draw_string, so each code is drawn as itself between two bars.
            const std::string text{'|', static_cast<char>(code), '|'};
            canvas.draw_encoded_string(20 + column * 95, 570 - row * 24, text);
            ++slot;
          }
        },
        page);
    const double bars = 2 * encoded_width("|", font, kSize);
    int checked = 0;
    for (const auto& word : placed_words(pdf_path())) {
      // The slot is recovered from the word box: the left edge gives the drawn x and the baseline
      // gives the drawn y, each rounded to the grid. code_at.at throws if a word falls off the
      // grid.
      const int column = static_cast<int>(std::lround((word.left - 20) / 95));
      const int row = static_cast<int>(std::lround((570 - baseline_of(word, kSize)) / 24));
      const int code = code_at.at({column, row});
      const std::string character(1, static_cast<char>(code));
      // The word's width minus both bars is the advance of the character at size 20, which must
      // match within 0.011 pt.
      EXPECT_NEAR(word.right - word.left - bars, encoded_width(character, font, kSize), 0.011)
          << "code 0x" << std::hex << code;
      ++checked;
    }
    // Each drawn code has to be found as a word, so a lost glyph lowers the count below 222.
    EXPECT_EQ(checked, 222);
  }
}

TEST_F(CanvasTest, FontsAreTheUnembeddedStandardFacesInWinAnsi) {
  draw_single_page(pdf_path(), [](Canvas& canvas) {
    const char* names[] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                           "Helvetica-BoldOblique"};
    double y = 250;
    // Each face draws its own name, so all four become page resources. The set comparison then
    // also rejects any extra face.
    for (const char* name : names) {
      canvas.set_font(name, 10);
      canvas.draw_string(30, y, name);
      y -= 20;
    }
  });
  const auto fonts = testing::pdf_fonts(pdf_path());
  std::set<std::string> names;
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.name);
    names.insert(font.name);
    EXPECT_EQ(font.type, "Type 1");
    EXPECT_EQ(font.encoding, "WinAnsi");
    EXPECT_FALSE(font.embedded);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Helvetica", "Helvetica-Bold", "Helvetica-Oblique",
                                          "Helvetica-BoldOblique"}));
}

TEST_F(CanvasTest, ImagesFitTheirBoxCentredWithAspectKept) {
  const ImageReader wide(testing::solid_jpeg(200, 100, {255, 0, 0, 255}));
  const ImageReader tall(testing::solid_jpeg(50, 100, {0, 0, 255, 255}));
  draw_single_page(pdf_path(), [&](Canvas& canvas) {
    canvas.draw_image(wide, 20, 100, 100, 100);   // drawn 100 x 50, centred vertically
    canvas.draw_image(tall, 200, 100, 100, 100);  // drawn 50 x 100, centred across
  });
  // At 72 dpi a pixel is a point. Rows count from the top, so PDF y is the height minus the row,
  // and the lower edge of the bottom row is at row + 1. The wide image scales by 0.5 to 100 x 50
  // and is centred in 100 pt of height, (100 - 50) / 2 = 25 above the box bottom at 100, so it
  // spans y 125 to 175.
  const auto image = testing::render_page(pdf_path(), 1, 72);
  const PixelBox red = pixel_box(image, reddish);
  EXPECT_NEAR(red.left, 20, 1);
  EXPECT_NEAR(red.right + 1, 120, 1);
  EXPECT_NEAR(image.height - (red.bottom + 1), 125, 1);  // PDF y of the drawn bottom
  EXPECT_NEAR(image.height - red.top, 175, 1);
  const PixelBox blue = pixel_box(image, bluish);
  // The tall image keeps a scale of 1 and is centred across the box starting at x 200. That gives
  // x 225 to 275 and the full height from 100 to 200.
  EXPECT_NEAR(blue.left, 225, 1);
  EXPECT_NEAR(blue.right + 1, 275, 1);
  EXPECT_NEAR(image.height - (blue.bottom + 1), 100, 1);
  EXPECT_NEAR(image.height - blue.top, 200, 1);

  const auto images = testing::pdf_images(pdf_path());
  ASSERT_EQ(images.size(), 2u);
  // The JPEG is embedded as jpeg at its own 200 x 100 pixels, not at the drawn size.
  EXPECT_EQ(images[0].encoding, "jpeg");
  EXPECT_EQ(images[0].width, 200);
  EXPECT_EQ(images[0].height, 100);
}

TEST_F(CanvasTest, PngTransparencyBecomesACompressedSoftMask) {
  const ImageReader logo(testing::half_transparent_png(160, 80, {0, 0, 255, 255}));
  draw_single_page(pdf_path(), [&](Canvas& canvas) {
    // The red fill lies under the logo, so it shows through wherever the mask is transparent.
    canvas.set_fill_color(rgb8(255, 0, 0));
    canvas.fill_rect(0, 0, 400, 300);
    canvas.draw_image(logo, 40, 40, 160, 80);
  });
  const auto images = testing::pdf_images(pdf_path());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].type, "image");
  // The colour data comes first, and its alpha follows as a separate smask image with the same
  // pixel width.
  EXPECT_EQ(images[1].type, "smask");
  EXPECT_EQ(images[1].width, 160);
  // A flat mask compresses to almost nothing; stored raw it would be 100 %.
  EXPECT_LT(std::stod(images[1].ratio), 10.0) << images[1].ratio;

  const auto image = testing::render_page(pdf_path(), 1, 72);
  // PDF y 80 is halfway up the logo, which spans y 40 to 120. Points x 60 and x 160 lie on either
  // side of its midline at x 120.
  const int row = image.height - 80;
  EXPECT_TRUE(reddish(image.at(60, row))) << "the transparent half shows what is below";
  EXPECT_TRUE(bluish(image.at(160, row)));
}

TEST_F(CanvasTest, OneReaderIsEmbeddedOncePerDocument) {
  const ImageReader photo(testing::solid_jpeg(64, 32, {255, 0, 0, 255}));
  DocumentTemplate document(testing::kSmallPage, testing::kSmallMargins);
  // The same reader is drawn by both the first-page and the later-page callbacks. The PageBreak
  // between two empty Spacers creates the second page that the later callback draws on.
  const auto draw_photo = [&](Canvas& canvas, const DocumentTemplate&) {
    canvas.draw_image(photo, 300, 250, 40, 20);
  };
  document.build(pdf_path(),
                 testing::flowables(std::make_unique<Spacer>(0.0), std::make_unique<PageBreak>(),
                                    std::make_unique<Spacer>(0.0)),
                 draw_photo, draw_photo);
  const auto images = testing::pdf_images(pdf_path());
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].page, 1);
  EXPECT_EQ(images[1].page, 2);
  // Equal object numbers on both pages mean one image object is referenced twice, rather than
  // embedded as two copies.
  EXPECT_EQ(images[0].object, images[1].object);
}

TEST_F(CanvasTest, ShapesColoursStateAndTranslation) {
  draw_single_page(pdf_path(), [](Canvas& canvas) {
    // The saved state covers both the blue fill and the translation. After the restore, the second
    // rectangle is therefore black and sits at its own coordinates.
    canvas.save_state();
    canvas.set_fill_color(rgb8(0, 0, 255));
    canvas.translate(200, 0);
    canvas.fill_rect(10, 10, 50, 50);  // lands at x 210
    canvas.restore_state();
    canvas.fill_rect(10, 100, 50, 50);  // default fill: black, no translation
    canvas.set_line_width(4);
    canvas.set_stroke_color(rgb8(255, 0, 0));
    canvas.draw_line(100, 200, 300, 200);
    // The 4 pt stroke is centred on the rectangle's edge, so the left side covers x 98 to 102.
    canvas.stroke_rect(100, 230, 40, 40);
  });
  const auto image = testing::render_page(pdf_path(), 1, 72);
  // Converts a PDF point to a pixel, taking row as height - 1 - y.
  auto at = [&](int x, int y) { return image.at(x, image.height - 1 - y); };
  EXPECT_TRUE(bluish(at(235, 35)));
  // The spot where the first rectangle would have landed without the translation stays white.
  EXPECT_TRUE(whitish(at(35, 35)));
  EXPECT_TRUE(blackish(at(35, 125)));
  EXPECT_TRUE(reddish(at(200, 200)));
  EXPECT_TRUE(reddish(at(100, 250)));  // the rectangle's left side
  EXPECT_TRUE(whitish(at(120, 250)));  // stroked, not filled
}

TEST_F(CanvasTest, FailuresBecomePdfErrors) {
  struct Case {
    const char* name;
    std::function<void(Canvas&)> draw;
  };
  const Case cases[] = {
      {"unknown font", [](Canvas& canvas) { canvas.set_font("Courier", 10); }},
      {"libharu refuses a negative line width", [](Canvas& canvas) { canvas.set_line_width(-1); }},
      {"restore without save", [](Canvas& canvas) {
         canvas.restore_state();
         canvas.restore_state();
       }}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case must surface as a PdfError from draw_single_page and leave nothing at the shared
    // path.
    EXPECT_THROW(draw_single_page(pdf_path(), test.draw), PdfError);
    EXPECT_FALSE(std::filesystem::exists(pdf_path()));
  }
}

}  // namespace
}  // namespace pdf
