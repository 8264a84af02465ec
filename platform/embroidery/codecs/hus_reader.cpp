#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/hus_layout.h"
#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

constexpr std::size_t kColorListOffset = hus::kHeaderSize;
constexpr std::size_t kColorIndexSize = 2;

// One HUS palette index per colour, in sewing order. An index past the palette (not seen in real
// files) wraps around, as for the other palette formats.
std::vector<PatternThread> read_hus_threads(ByteCursor& cursor, std::uint32_t colors) {
  const std::vector<PatternThread>& palette = hus_thread_palette();
  std::vector<PatternThread> threads;
  threads.reserve(colors);
  cursor.seek(kColorListOffset);
  for (std::uint32_t color = 0; color < colors; ++color)
    threads.push_back(palette[cursor.u16le() % palette.size()]);
  return threads;
}

}  // namespace

// Also reads .huf files: no layout of its own is known, and a .huf with another magic is
// refused like any other file that is not HUS.
Pattern read_hus(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  const hus::Header header = hus::read_header(cursor, hus::kHusMagic, "HUS");
  // The colour list lies in the file, between the header and the first stream: that bounds the
  // count the header claims.
  hus::check_layout(header, kColorListOffset + std::size_t{header.colors} * kColorIndexSize,
                    data.size(), "HUS");
  Pattern pattern;
  pattern.threadlist = read_hus_threads(cursor, header.colors);
  if (!header.label.empty()) pattern.metadata["name"] = header.label;
  hus::read_records(data, header, "HUS", pattern);
  return pattern;
}

}  // namespace embroidery
