#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/jef_stream.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {
namespace {

// Janome SEW: a colour count and Janome palette indices, tables and a preview in a fixed-size
// header, then the Janome stitch stream.
constexpr std::size_t kSewIndexOffset = 2;
constexpr std::size_t kStitchOffset = 0x1D78;

std::vector<PatternThread> read_sew_threads(ByteCursor& file) {
  const std::uint16_t colors = file.u16le();
  if (!file.ok()) throw DesignReadError("SEW file too short for its header");
  // The index list may run over the per-colour tables after it (they collide past 12 colours),
  // but never into the stitches.
  if (kSewIndexOffset + 2 * std::size_t{colors} > kStitchOffset) {
    throw DesignReadError("not a SEW file: implausible colour count " + std::to_string(colors));
  }
  std::vector<PatternThread> threads;
  threads.reserve(colors);
  for (std::uint16_t block = 0; block < colors; ++block) {
    threads.push_back(jef::palette_thread(file.u16le()));
  }
  return threads;
}

}  // namespace

Pattern read_sew(std::span<const std::uint8_t> data) {
  ByteCursor file(data);
  Pattern pattern;
  pattern.threadlist = read_sew_threads(file);
  file.seek(kStitchOffset);
  if (!file.has(2)) throw DesignReadError("SEW file ends before its stitch data");
  jef::read_stitch_stream(file, jef::ReadOptions{}, pattern);
  return pattern;
}

}  // namespace embroidery
