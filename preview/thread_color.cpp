#include "preview/thread_color.h"

#include <optional>

namespace preview {
namespace {

Rgb dst_grey(std::size_t thread_index) {
  const std::uint8_t level = dst_gray_palette[thread_index % dst_gray_palette.size()];
  return {level, level, level};
}

Rgb palette_color(std::size_t thread_index) {
  return color_palette[thread_index % color_palette.size()];
}

Rgb color_without_thread(std::size_t thread_index, const ThreadMap& threads,
                         const RenderFlags& flags) {
  if (flags.use_outline_only) return thread_index == 0 ? kBlack : kDarkGrey;
  if (flags.is_dst_format) return dst_grey(thread_index);
  if (thread_index < threads.size()) return palette_color(thread_index);
  return flags.schematic ? kMidGrey : kBlack;
}

// The thread's colour through its accessors in turn, each asked only while none has given a
// colour yet: the hexadecimal text, the components, the raw value. Black is a colour like any
// other here; only a thread that none of them gives a colour for falls back to a palette. A
// thread without a colour makes the accessors throw ThreadColorError, which only means "no colour
// here"; any other failure passes to the caller.
std::optional<Rgb> thread_own_color(const embroidery::PatternThread& thread) {
  try {
    if (const std::optional<Rgb> color = color_from_text(thread.color_hex())) return color;
  } catch (const embroidery::ThreadColorError&) {
  }
  try {
    const std::array<std::uint8_t, 3> components = thread.color_components();
    const double values[] = {static_cast<double>(components[0]), static_cast<double>(components[1]),
                             static_cast<double>(components[2])};
    if (const std::optional<Rgb> color = color_from_components(values)) return color;
  } catch (const embroidery::ThreadColorError&) {
  }
  if (thread.color) return color_from_number(*thread.color);
  return std::nullopt;
}

}  // namespace

Rgb resolve_thread_color(std::size_t thread_index, const ThreadMap& threads,
                         const RenderFlags& flags) {
  const embroidery::PatternThread* const thread = threads.entry(thread_index);
  if (thread == nullptr) return color_without_thread(thread_index, threads, flags);
  if (const std::optional<Rgb> color = thread_own_color(*thread)) return *color;
  if (flags.use_outline_only) return kBlack;
  return flags.is_dst_format ? dst_grey(thread_index) : palette_color(thread_index);
}

}  // namespace preview
