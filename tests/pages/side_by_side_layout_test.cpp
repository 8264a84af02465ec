#include "pages/side_by_side_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/pdf/paragraph.h"
#include "platform/pdf/text_metrics.h"
#include "tests/pages/spec_sheet_fixture.h"
#include "tests/platform/pdf/test_images.h"

namespace {

using pages::InfoPair;
using pages::SideBySideLayout;
using pages::testing::SpecSheetFixture;
using pdf::testing::find_word;
using pdf::testing::placed_words;

constexpr double kLandscapeUsableWidth = 841.8897637795277 - 57.6;

std::vector<InfoPair> fifteen_short_pairs() {
  std::vector<InfoPair> pairs;
  for (int i = 1; i <= 15; ++i)
    pairs.push_back({"Label" + std::to_string(i) + ":", "value" + std::to_string(i)});
  return pairs;
}

// A value of three words, each a little over half the value column: its width says two rows,
// but words are never broken, so it is drawn on three.
std::string three_line_value(double column) {
  std::string word = "W";
  while (pdf::string_width(word, pdf::StandardFont::helvetica, 9) < 0.55 * column) word += "W";
  return word + " " + word + " " + word;
}

TEST(SideBySideLayout, HalvesAndHeightFromTheLines) {
  const SideBySideLayout fitting(fifteen_short_pairs(), kLandscapeUsableWidth);
  EXPECT_NEAR(fitting.left_width, 352.93, 0.01);
  EXPECT_NEAR(fitting.right_width, 392.14, 0.01);
  EXPECT_DOUBLE_EQ(fitting.required_height, 15 * 18 + 40);

  std::vector<InfoPair> pairs = fifteen_short_pairs();
  pairs[3].second = three_line_value(fitting.left_width - 140);
  const SideBySideLayout wrapping(pairs, kLandscapeUsableWidth);
  EXPECT_DOUBLE_EQ(wrapping.required_height, 17 * 18 + 40);
}

// What a reader of the page sees: the titles at the top, rows 18 pt apart below them, the preview
// box on the right with the message centred in it, and a long value wrapped without running into
// what follows the block.
TEST(SideBySideLayout, DrawsTheListThePreviewBoxAndNothingBelowItself) {
  SpecSheetFixture fixture;
  const pages::PageLayout layout({});
  std::vector<InfoPair> pairs = fifteen_short_pairs();
  const SideBySideLayout probe(pairs, layout.usable_width());
  pairs[14].second = three_line_value(probe.left_width - 140);
  pdf::FlowableList content;
  content.push_back(
      std::make_unique<SideBySideLayout>(pairs, layout.usable_width(), "No preview for this one"));
  content.push_back(std::make_unique<pdf::Paragraph>("Afterwards", *layout.styles().get("Normal")));
  const auto words = placed_words(fixture.build(layout, std::move(content)));

  const auto title = find_word(words, "Details");
  const auto first = find_word(words, "Label1:");
  const auto second = find_word(words, "Label2:");
  EXPECT_NEAR(title.bottom - first.bottom, 20, 0.05);
  EXPECT_NEAR(first.bottom - second.bottom, 18, 0.05);
  EXPECT_NEAR(find_word(words, "value1").left - first.left, 130, 0.05);
  EXPECT_NEAR(find_word(words, "Preview").bottom, title.bottom, 0.05);

  // The message sits centred on the preview box's centre line.
  const double box_centre = 28.8 + 6 + probe.left_width + 20 + 20 + (probe.right_width - 40) / 2;
  const auto no = find_word(words, "No");
  const auto one = find_word(words, "one");
  EXPECT_NEAR((no.left + one.right) / 2, box_centre, 0.5);

  // The wrapped value's last line lies above the paragraph that follows the block.
  double lowest_value = 1e9;
  for (const auto& word : words) {
    if (word.text.starts_with("WW")) lowest_value = std::min(lowest_value, word.bottom);
  }
  EXPECT_GT(lowest_value, find_word(words, "Afterwards").top);
}

TEST(SideBySideLayout, PreviewImageIsDrawnAndUnreadableBytesGiveAnEmptyBox) {
  SpecSheetFixture fixture;
  const pages::PageLayout layout({});
  pdf::FlowableList content;
  content.push_back(
      std::make_unique<SideBySideLayout>(fifteen_short_pairs(), layout.usable_width(), std::nullopt,
                                         pdf::testing::solid_jpeg(720, 360, {200, 30, 30, 255})));
  content.push_back(std::make_unique<SideBySideLayout>(fifteen_short_pairs(), layout.usable_width(),
                                                       std::nullopt,
                                                       std::vector<std::uint8_t>{1, 2, 3}));
  const auto pdf = fixture.build(layout, std::move(content));
  const auto images = pdf::testing::pdf_images(pdf);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].width, 720);
  EXPECT_EQ(images[0].encoding, "jpeg");
}

}  // namespace
