#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "pages/logo.h"
#include "pages/page_layout.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/text_metrics.h"
#include "platform/raster/index_canvas.h"
#include "platform/raster/png_encoder.h"
#include "tests/pages/spec_sheet_fixture.h"
#include "tests/platform/pdf/test_images.h"

namespace {

using pages::testing::SpecSheetFixture;
using pdf::testing::find_word;
using pdf::testing::pdf_images;
using pdf::testing::placed_words;

int this_year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

// Two pages of text under the header.
// A layout with this copyright line and logo.
pages::PageLayout layout_with(const std::string& copyright, const std::string& logo) {
  return pages::PageLayout({.copyright_message = copyright, .logo_path = logo});
}

pdf::FlowableList two_pages(const pages::PageLayout& layout) {
  pdf::FlowableList content;
  content.push_back(std::make_unique<pdf::Paragraph>("First page", *layout.styles().get("Normal")));
  // The page break puts the second paragraph on page 2, so the header can be checked on both
  // pages.
  content.push_back(std::make_unique<pdf::PageBreak>());
  content.push_back(
      std::make_unique<pdf::Paragraph>("Second page", *layout.styles().get("Normal")));
  return content;
}

std::string write_bytes(const SpecSheetFixture& fixture, const std::string& name,
                        const std::vector<std::uint8_t>& bytes) {
  // The bytes are written unchanged to a scratch file, and its path is returned as text.
  return fixture.scratch().write_file(name, std::string(bytes.begin(), bytes.end())).string();
}

TEST(PageHeader, CopyrightLineAndLogoOnEveryPage) {
  SpecSheetFixture fixture;
  const std::string logo =
      write_bytes(fixture, "logo.png", pdf::testing::solid_png(300, 100, {0, 90, 200, 255}));
  const pages::PageLayout layout = layout_with("Studio", logo);
  const auto pdf = fixture.build(layout, two_pages(layout));
  const auto words = placed_words(pdf);
  const std::string year = std::to_string(this_year());
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const std::vector<std::string> texts = pdf::testing::page_words(words, page);
    ASSERT_GE(texts.size(), 3u);
    // On each page the first three words read ©, Studio and the current year, in that order.
    EXPECT_EQ(texts[0] + " " + texts[1] + " " + texts[2], "\u00a9 Studio " + year);
  }
  // The gap between © and Studio matches the width of © plus a space in 8-point Helvetica, within
  // 0.1.
  EXPECT_NEAR(find_word(words, "Studio").left - find_word(words, "\u00a9").left,
              pdf::string_width("\u00a9 ", pdf::StandardFont::helvetica, 8), 0.1);
  EXPECT_NEAR(find_word(words, "\u00a9").left, 28.8, 0.1);
  const auto images = pdf_images(pdf);
  // A 300 by 100 logo becomes a 150 by 50 JPEG on each page: the longer side goes to 150 and the
  // ratio is kept.
  ASSERT_EQ(images.size(), 2u);  // the logo, on both pages
  for (const auto& image : images) {
    EXPECT_EQ(image.encoding, "jpeg");
    EXPECT_EQ(image.width, 150);
    EXPECT_EQ(image.height, 50);
  }
}

TEST(PageHeader, NoMessageNoLogoDrawsNothing) {
  SpecSheetFixture fixture;
  // An empty configuration leaves each page with only its content words.
  const pages::PageLayout layout({});
  const auto pdf = fixture.build(layout, two_pages(layout));
  EXPECT_EQ(pdf::testing::page_words(placed_words(pdf), 1),
            std::vector<std::string>({"First", "page"}));
  EXPECT_TRUE(pdf_images(pdf).empty());
}

// The logo is prepared once: flattened on white, at most 150 pixels on its longer side, a JPEG.
TEST(PrepareLogo, ShrinksFlattensAndLeavesOutWhatDoesNotDecode) {
  raster::IndexCanvas indexed(40, 20);
  indexed.draw_line(0, 10, 40, 10, 8, 1);
  const std::vector<std::uint8_t> palette_png =
      raster::encode_png(indexed, {{255, 0, 0, 0}, {0, 0, 255, 255}});  // index 0 transparent red
  std::vector<std::uint8_t> cut_png = pdf::testing::solid_png(200, 200, {10, 160, 10, 255});
  // Keeping two thirds of a valid PNG cuts off its data, yet the case below still expects a 150 by
  // 150 logo and no diagnostic.
  cut_png.resize(cut_png.size() * 2 / 3);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int width;  // 0: no logo
    int height;
    bool diagnostic;
  };
  // 1000 by 3 shrinks to 150 by 1, since 3 × 150 / 1000 = 0.45 ends as one pixel. 120 by 80 is
  // kept as it is, so logos are only ever shrunk. A width of 0 marks a refused file.
  const Case cases[] = {
      {"wide.png", pdf::testing::solid_png(300, 100, {1, 2, 3, 255}), 150, 50, false},
      {"thin.png", pdf::testing::solid_png(1000, 3, {1, 2, 3, 255}), 150, 1, false},
      {"small.jpg", pdf::testing::solid_jpeg(120, 80, {1, 2, 3, 255}), 120, 80, false},
      {"transparent.png", pdf::testing::half_transparent_png(60, 40, {0, 0, 0, 255}), 60, 40,
       false},
      {"palette.png", palette_png, 40, 20, false},
      {"cut.png", cut_png, 150, 150, false},
      {"text.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, 0, 0, true},
      // A logo that no decoder reads is left out, not embedded as it came.
      {"no-scan.jpg", pdf::testing::jpeg_without_scan_data(), 0, 0, true},
      {"huge.jpg", pdf::testing::jpeg_claiming_huge_size(), 0, 0, true},
      {"broken-table.jpg", pdf::testing::jpeg_with_broken_huffman_table(), 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpecSheetFixture fixture;
    const std::string logo_path = write_bytes(fixture, c.name, c.bytes);
    ::testing::internal::CaptureStderr();
    const std::optional<pdf::ImageReader> logo = pages::prepared_logo(logo_path);
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    // A diagnostic, when present, starts with the fixed prefix, and each case says whether one is
    // expected.
    EXPECT_EQ(diagnostics.rfind("Error preparing logo: ", 0) == 0, c.diagnostic) << diagnostics;
    EXPECT_EQ(logo.has_value(), c.width != 0);
    if (!logo) continue;
    EXPECT_EQ(logo->width(), c.width);
    EXPECT_EQ(logo->height(), c.height);
  }
}

TEST(PrepareLogo, TransparencyOfAnRgbaLogoBecomesWhite) {
  SpecSheetFixture fixture;
  const std::string logo = write_bytes(
      fixture, "logo.png", pdf::testing::half_transparent_png(100, 100, {0, 0, 0, 255}));
  const pages::PageLayout layout = layout_with("", logo);
  const auto pdf = fixture.build(layout, two_pages(layout));
  // The logo box spans x 763.09 to 813.09 and y 535.28 to 585.28: its left half was transparent.
  const auto page = pdf::testing::render_page(pdf, 1, 72);
  // Samples the red channel of the 72 dpi render at a point given in page units.
  const auto pixel = [&](double x, double y) {
    return page.at(static_cast<int>(x), static_cast<int>(595.2756 - y)).red;
  };
  EXPECT_GT(pixel(775, 560), 240);  // white where it was transparent
  EXPECT_LT(pixel(800, 560), 30);   // black where it was opaque
}

// Only a regular file of a few megabytes whose first bytes are a picture's is read: a device, a
// pipe or a large file is refused at once, with its reason.
TEST(PrepareLogo, OnlyASmallRegularPictureFileIsRead) {
  SpecSheetFixture fixture;
  const std::string fifo = fixture.scratch().file("logo.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large =
      write_bytes(fixture, "large.png", pdf::testing::solid_png(10, 10, {1, 2, 3, 255}));
  // 17 MB is past the 16 MB limit, while the 10 MB text file passes the size check and is refused
  // on its first bytes instead.
  std::filesystem::resize_file(large, 17 << 20);
  const std::string text = fixture.scratch().write_file("text.png", "plain text").string();
  std::filesystem::resize_file(text, 10 << 20);
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"/dev/zero", "/dev/zero is not a regular file"},
      {fifo, fifo + " is not a regular file"},
      {fixture.scratch().path().string(),
       fixture.scratch().path().string() + " is not a regular file"},
      {large, large + " is larger than 16 MB"},
      {text, "not a JPEG, PNG, GIF or BMP image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ::testing::internal::CaptureStderr();
    const std::optional<pdf::ImageReader> logo = pages::prepared_logo(c.path);
    // Each refusal prints exactly one line: the prefix, the reason and a newline.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error preparing logo: " + c.message + "\n");
    EXPECT_FALSE(logo.has_value());
  }
}

TEST(PrepareLogo, MissingFileIsNoLogoWithoutAMessage) {
  ::testing::internal::CaptureStderr();
  // A missing file counts as no logo and prints nothing, unlike the refusals above.
  const std::optional<pdf::ImageReader> logo = pages::prepared_logo("/nonexistent/logo.png");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(logo.has_value());
}

}  // namespace
