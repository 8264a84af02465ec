/*
 * Draws one design's labelled values and its preview as a single flowable of fixed size. The
 * constructor splits the usable width into a 45% list column and a 50% preview column, decodes the
 * preview bytes once and measures the height from the lines the values wrap into. After that,
 * wrap() reports the size, and draw() paints the list, then the image or an outlined box, then the
 * rule between them.
 */
#include "pages/side_by_side_layout.h"

#include <exception>

#include "platform/pdf/paragraph_lines.h"
#include "platform/pdf/text_metrics.h"

namespace pages {
namespace {

constexpr double kLeftShare = 0.45;
constexpr double kRightShare = 0.5;
constexpr double kTextSize = 9;
constexpr double kMessageSize = 8;
constexpr double kMessageLineSpacing = 12;
constexpr double kTitleBelowTop = 20;
constexpr double kFirstRowBelowTop = 40;
constexpr double kValueColumn = 130;
constexpr double kValueColumnReserve = 140;  // the value column is the left half less this
constexpr double kPreviewBoxInset = 20;      // from the right column's start, and at the bottom
constexpr double kPreviewTitleSpan = 80;     // the width "Preview Image" is centred as
constexpr double kRuleGap = 10;              // between the left half and the rule
constexpr double kRightColumnGap = 20;       // between the left half and the right column
constexpr const char* kImageUnavailable = "Image preview unavailable";

constexpr pdf::StandardFont kRegular = pdf::StandardFont::helvetica;
constexpr pdf::StandardFont kBold = pdf::StandardFont::helvetica_bold;

std::optional<pdf::ImageReader> read_preview(
    const std::optional<std::vector<std::uint8_t>>& bytes) {
  // Absent or empty bytes skip the decoder; bytes it rejects with an exception also give no
  // reader, and draw_preview then draws the empty box.
  if (!bytes || bytes->empty()) return std::nullopt;
  try {
    return pdf::ImageReader(*bytes);
  } catch (const std::exception&) {
    return std::nullopt;  // shown as a block without a preview
  }
}

// The lines a value is drawn as: one when it fits the column, else its word wrap.
std::size_t lines_of_value(const std::string& value, double limit) {
  if (pdf::string_width(value, kRegular, kTextSize) <= limit) return 1;
  return pdf::wrap_text(value, limit, kRegular, kTextSize).size();
}

double height_for(const std::vector<InfoPair>& info_data, double left_width, double row_height) {
  std::size_t rows = 0;
  for (const auto& [label, value] : info_data) {
    rows += lines_of_value(value, left_width - kValueColumnReserve);
  }
  // Each line takes one row_height, plus the space above the first row; e.g. four one-line values
  // give 4 * 18 + 40 = 112 points, with the title baseline at 92 and the rows at 72, 54, 36 and
  // 18.
  return static_cast<double>(rows) * row_height + kFirstRowBelowTop;
}

}  // namespace

SideBySideLayout::SideBySideLayout(std::vector<InfoPair> info_data, double usable_width,
                                   std::optional<std::string> image_alt_message,
                                   const std::optional<std::vector<std::uint8_t>>& preview_bytes)
    : info_data(std::move(info_data)),
      usable_width(usable_width),
      left_width(kLeftShare * usable_width),
      right_width(kRightShare * usable_width),
      image_alt_message(std::move(image_alt_message)),
      required_height(height_for(this->info_data, left_width, row_height)),
      _image_reader(read_preview(preview_bytes)) {}

pdf::Size SideBySideLayout::wrap(double /*available_width*/, double /*available_height*/) {
  return {usable_width, required_height};
}

void SideBySideLayout::draw() {
  // Saving and restoring the state keeps the font changes made below from reaching whatever the
  // page draws next.
  canvas().save_state();
  draw_information();
  draw_preview();
  canvas().draw_line(left_width + kRuleGap, 0, left_width + kRuleGap, required_height);
  canvas().restore_state();
}

void SideBySideLayout::draw_information() {
  pdf::Canvas& page = canvas();
  page.set_font(kBold, kTextSize);
  page.draw_string(0, required_height - kTitleBelowTop, "File Details");
  const double limit = value_width_limit();
  double y = required_height - kFirstRowBelowTop;
  for (const auto& [label, value] : info_data) {
    page.set_font(kBold, kTextSize);
    page.draw_string(0, y, label);
    page.set_font(kRegular, kTextSize);
    // The same test and limit as lines_of_value, so a value drawn on one line here was counted as
    // one line in required_height.
    if (pdf::string_width(value, kRegular, kTextSize) <= limit) {
      page.draw_string(kValueColumn, y, value);
      y -= row_height;
      continue;
    }
    for (const std::string& line : pdf::wrap_text(value, limit, kRegular, kTextSize)) {
      page.draw_string(kValueColumn, y, line);
      y -= row_height;
    }
  }
}

void SideBySideLayout::draw_preview() {
  pdf::Canvas& page = canvas();
  const double x_right = left_width + kRightColumnGap;
  page.set_font(kBold, kTextSize);
  page.draw_string(x_right + (right_width - kPreviewTitleSpan) / 2,
                   required_height - kTitleBelowTop, "Preview Image");
  const std::string alternative = image_alt_message.value_or("");
  // With no reader the box shows only the alternative message, or nothing when there is none; a
  // draw that throws instead falls back to a fixed notice.
  if (!_image_reader) {
    draw_empty_box(alternative);
    return;
  }
  try {
    page.draw_image(*_image_reader, x_right + kPreviewBoxInset, kFirstRowBelowTop,
                    right_width - 2 * kPreviewBoxInset, required_height - 2 * kFirstRowBelowTop);
  } catch (const std::exception&) {
    draw_empty_box(alternative.empty() ? kImageUnavailable : alternative);
  }
}

void SideBySideLayout::draw_empty_box(const std::string& message) {
  pdf::Canvas& page = canvas();
  const double box_left = left_width + kRightColumnGap + kPreviewBoxInset;
  const double box_width = right_width - 2 * kPreviewBoxInset;
  const double box_height = required_height - 2 * kFirstRowBelowTop;
  page.stroke_rect(box_left, kFirstRowBelowTop, box_width, box_height);
  if (message.empty()) return;
  page.set_font(kRegular, kMessageSize);
  const std::vector<std::string> lines =
      pdf::wrap_text(message, right_width - 3 * kRightColumnGap, kRegular, kMessageSize);
  const double centre_y = kFirstRowBelowTop + box_height / 2;
  // The first baseline sits half the span of the extra lines above the centre, e.g. three lines
  // start 12 points above it and end 12 below; the empty check keeps the unsigned subtraction from
  // wrapping.
  double baseline = centre_y + static_cast<double>(lines.size() - (lines.empty() ? 0 : 1)) *
                                   kMessageLineSpacing / 2;
  for (const std::string& line : lines) {
    page.draw_centred_string(box_left + box_width / 2, baseline, line);
    baseline -= kMessageLineSpacing;
  }
}

}  // namespace pages
