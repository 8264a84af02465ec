#include <cstdint>
#include <iterator>

#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

// The sixteen basic colours Pfaff's PCM files choose from; producers also fill unused slots of
// PCS colour tables with them.
std::vector<PatternThread> build_pcm_palette() {
  struct Entry {
    std::uint32_t color;
    const char* name;
  };
  static constexpr Entry kEntries[] = {
      {0x000000, "Black"},  {0x000080, "Navy"},   {0x0000FF, "Blue"},    {0x008080, "Teal"},
      {0x00FFFF, "Cyan"},   {0x800080, "Purple"}, {0xFF00FF, "Magenta"}, {0x800000, "Maroon"},
      {0xFF0000, "Red"},    {0x008000, "Green"},  {0x00FF00, "Lime"},    {0x808000, "Olive"},
      {0xFFFF00, "Yellow"}, {0x808080, "Grey"},   {0xC0C0C0, "Silver"},  {0xFFFFFF, "White"},
  };
  std::vector<PatternThread> palette;
  palette.reserve(std::size(kEntries));
  for (const Entry& entry : kEntries) {
    PatternThread thread;
    thread.color = entry.color;
    thread.description = entry.name;
    palette.push_back(std::move(thread));
  }
  return palette;
}

}  // namespace

const std::vector<PatternThread>& pcm_thread_palette() {
  static const std::vector<PatternThread> palette = build_pcm_palette();
  return palette;
}

}  // namespace embroidery
