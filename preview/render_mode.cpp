/*
 * Turns three facts about a design into a RenderMode, and segment lengths into stroke widths.
 * choose_render_mode runs once per preview, and stroke_width runs once for each segment drawn.
 * Every width and length here is in pixels of the unbounded canvas.
 */
#include "preview/render_mode.h"

#include "preview/preview_geometry.h"

namespace preview {
namespace {

constexpr double kThin = 1 * kSupersampling;
constexpr double kMedium = 2 * kSupersampling;
constexpr double kThick = 3 * kSupersampling;
// Segments up to these lengths are drawn thin, then medium.
constexpr double kShortSegment = 3 * kSupersampling;
constexpr double kMediumSegment = 6 * kSupersampling;
constexpr std::uint8_t kOpaque = 255;
constexpr std::uint8_t kTranslucent = 220;

}  // namespace

RenderMode choose_render_mode(bool has_color_info, bool is_dst_format, bool schematic) {
  RenderMode mode;
  // Outline mode needs both missing colour information and a non-DST file, so a DST file never
  // draws in outline.
  mode.flags = {!has_color_info && !is_dst_format, is_dst_format, schematic};
  if (mode.flags.use_outline_only) {
    mode.base_stroke_width = kMedium;
  } else if (schematic) {
    mode.base_stroke_width = kThin;
  } else if (is_dst_format) {
    mode.base_stroke_width = kMedium;
    mode.blur = true;
  } else {
    mode.base_stroke_width = kThick;
    mode.blur = true;
  }
  mode.fixed_widths = mode.flags.use_outline_only || is_dst_format;
  mode.stroke_alpha = is_dst_format ? kOpaque : kTranslucent;
  mode.greyscale = is_dst_format;
  return mode;
}

// With variable widths, the length picks the width: in full colour, 10 gives 4, 20 gives 8 and 30
// gives the base 12. In schematic mode the base is 4, so a 20-pixel segment gets 8 while a
// 30-pixel one gets 4.
double stroke_width(const RenderMode& mode, double length) {
  if (mode.fixed_widths) return mode.base_stroke_width;
  if (length <= kShortSegment) return kThin;
  if (length <= kMediumSegment) return kMedium;
  return mode.base_stroke_width;
}

}  // namespace preview
