#pragma once
// Settings of the embroidery G-code reader and writer. The defaults are the convention DIY
// machines commonly use and the format table's entry points apply: both axes negated (the
// controller moves the frame under a fixed needle) and the Z axis advancing 10 per stitch.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/embroidery/byte_sink.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

struct GcodeOptions {
  bool flip_x = true;
  bool flip_y = true;
  // Z alternates 0, 1, 0, … for machines that sew on any Z change; otherwise Z is a running
  // total that grows by `z_travel_per_stitch` on every stitch (the first stitch gets one step).
  bool alternate_z = false;
  double z_travel_per_stitch = 10.0;
};

Pattern read_gcode(std::span<const std::uint8_t> data, const GcodeOptions& options);
std::vector<std::uint8_t> write_gcode(const Pattern& pattern, const GcodeOptions& options);
void write_gcode(const Pattern& pattern, const GcodeOptions& options, ByteSink& out);

}  // namespace embroidery
