#pragma once
// One design's information list and its preview side by side: the list on the left, the preview
// in a box on the right, a vertical rule between them. The block draws everything itself with
// fixed fonts, offsets and line spacing, and measures its height once, when it is made.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pdf/flowable.h"
#include "platform/pdf/image_reader.h"

namespace pages {

using InfoPair = std::pair<std::string, std::string>;  // (label, value)

class SideBySideLayout : public pdf::Flowable {
 public:
  // Preview bytes that cannot be read as an image leave the block without a preview.
  SideBySideLayout(std::vector<InfoPair> info_data, double usable_width,
                   std::optional<std::string> image_alt_message = std::nullopt,
                   const std::optional<std::vector<std::uint8_t>>& preview_bytes = std::nullopt);

  // The block's size, whatever room is offered.
  pdf::Size wrap(double available_width, double available_height) override;
  void draw() override;

  const std::vector<InfoPair> info_data;
  const double usable_width;
  const double left_width;   // the list's half
  const double right_width;  // the preview's half; the last 0.05 of the width stays empty
  const double row_height = 18;
  const std::optional<std::string> image_alt_message;
  // Sized from the lines the values wrap into, so a long value never runs below the block.
  const double required_height;

 private:
  double value_width_limit() const { return left_width - 140; }
  void draw_information();
  void draw_preview();
  // The outlined preview box with the message centred in it.
  void draw_empty_box(const std::string& message);

  std::optional<pdf::ImageReader> _image_reader;
};

}  // namespace pages
