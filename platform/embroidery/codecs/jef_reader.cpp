/*
 * Reads a JEF file into a pattern: the header gives the stitch data offset and the colour count,
 * the colour table maps to threads from the JEF catalogue, and the stitch stream is decoded from
 * that offset with the caller's options. read_jef uses the default options.
 */
#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/jef_codec.h"
#include "platform/embroidery/codecs/jef_stream.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace jef {
namespace {

struct JefHeader {
  std::size_t stitch_offset = 0;
  std::uint32_t colors = 0;
};

JefHeader read_jef_header(ByteCursor& cursor) {
  if (!cursor.has(kHeaderSize)) throw DesignReadError("JEF file too short for its header");
  JefHeader header;
  header.stitch_offset = cursor.u32le();
  cursor.seek(kColorCountOffset);
  header.colors = cursor.u32le();
  // The count is bounded before it is used: stitch_offset_for(1000) is 116 + 8 × 1000 = 8116, so
  // the next check cannot overflow.
  if (header.colors == 0 || header.colors > kMaxColors) {
    throw DesignReadError("not a JEF file: implausible colour count " +
                          std::to_string(header.colors));
  }
  // For example, 2 colours need an offset of at least 116 + 2 × 4 × 2 = 132.
  if (header.stitch_offset < stitch_offset_for(header.colors)) {
    throw DesignReadError("not a JEF file: stitch data offset overlaps the colour tables");
  }
  if (header.stitch_offset > cursor.size()) {
    throw DesignReadError("JEF file truncated before its stitch data");
  }
  return header;
}

// Index i names palette entry i; out-of-range values wrap, and 0 is the palette's empty slot.
std::vector<PatternThread> read_jef_threads(ByteCursor& cursor, std::uint32_t colors) {
  const std::vector<PatternThread>& palette = jef_thread_catalog();
  std::vector<PatternThread> threads;
  threads.reserve(colors);
  cursor.seek(kHeaderSize);
  for (std::uint32_t block = 0; block < colors; ++block) {
    const std::uint32_t index = cursor.u32le();
    // With 79 slots, index 80 gives entry 1 and index 79 gives the empty slot 0.
    threads.push_back(palette[index % kPaletteSlots]);
  }
  return threads;
}

}  // namespace

Pattern read(std::span<const std::uint8_t> data, const ReadOptions& options) {
  ByteCursor cursor(data);
  const JefHeader header = read_jef_header(cursor);
  Pattern pattern;
  pattern.threadlist = read_jef_threads(cursor, header.colors);
  // The stitch data need not follow the tables directly; gaps before the offset are skipped.
  cursor.seek(header.stitch_offset);
  if (!cursor.has(2)) throw DesignReadError("JEF file has no stitch data");
  read_stitch_stream(cursor, options, pattern);
  return pattern;
}

}  // namespace jef

Pattern read_jef(std::span<const std::uint8_t> data) {
  return jef::read(data, jef::ReadOptions{});
}

}  // namespace embroidery
