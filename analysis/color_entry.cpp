#include "analysis/color_entry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/embroidery/format_table.h"

using embroidery::PatternThread;

namespace analysis {
namespace {

std::string hex_of(std::uint32_t color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(color & 0xFFFFFF));
  return text;
}

bool is_hex_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// The thread's colour as "#rrggbb": the hex accessor's own text when it reads as a colour, else
// from the components; when an accessor reports the colour unavailable, from the raw colour
// property; the grey default when none of them has one.
std::string resolve_hex(const PatternThread& thread, const std::string& fallback) {
  try {
    const std::string text = thread.color_hex();
    if (text.size() == 7 && is_hex_digits(std::string_view(text).substr(1))) return text;
    const auto components = thread.color_components();
    return hex_of(static_cast<std::uint32_t>(components[0]) << 16 |
                  static_cast<std::uint32_t>(components[1]) << 8 | components[2]);
  } catch (const embroidery::ThreadColorError&) {
    return thread.color ? hex_of(*thread.color) : fallback;
  }
}

// The brand a thread without one gets from the format the design was read as.
std::string brand_from_metadata(const embroidery::Pattern& pattern) {
  const auto found = pattern.metadata.find("format");
  if (found == pattern.metadata.end()) return "Unknown";
  const embroidery::FormatCodec* codec = embroidery::codec_for_name(found->second);
  if (codec == nullptr || codec->thread_brand.empty()) return "Unknown";
  return std::string(codec->thread_brand);
}

}  // namespace

ColorEntry color_entry(const ColorBlock& block, const embroidery::Pattern& pattern) {
  ColorEntry entry;
  if (block.thread != nullptr) {
    const PatternThread& thread = *block.thread;
    entry.name = thread.description;
    entry.hex = resolve_hex(thread, entry.hex);
    entry.catalog_number = thread.catalog_number;
    entry.brand = thread.brand.empty() ? brand_from_metadata(pattern) : thread.brand;
  }
  if (entry.name.empty()) entry.name = "Color " + std::to_string(block.index);
  entry.stitch_count = static_cast<std::int64_t>(block.stitch_count);
  entry.thread_length_mm = block.length_mm;
  entry.trims_count = static_cast<std::int64_t>(block.trim_count);
  entry.thread_index = block.thread_index;
  return entry;
}
}  // namespace analysis
