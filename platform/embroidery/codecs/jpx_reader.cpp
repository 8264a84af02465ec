#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/jef_stream.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {
namespace {

// Janome JPX: the stitch data's offset, a colour count and Janome palette indices in the header,
// thread records and a brand text after it, then the Janome stitch stream.
constexpr std::size_t kJpxColorCountOffset = 0x20;
constexpr std::size_t kJpxIndexOffset = 0x3C;
constexpr std::size_t kIndexBytes = 4;

struct JpxHeader {
  std::size_t stitch_offset = 0;
  std::uint32_t colors = 0;
};

JpxHeader read_jpx_header(ByteCursor& file) {
  if (!file.has(kJpxIndexOffset)) throw DesignReadError("JPX file too short for its header");
  JpxHeader header;
  header.stitch_offset = file.u32le();
  file.seek(kJpxColorCountOffset);
  header.colors = file.u32le();
  if (header.colors > jef::kMaxColors) {
    throw DesignReadError("not a JPX file: implausible colour count " +
                          std::to_string(header.colors));
  }
  if (header.stitch_offset < kJpxIndexOffset ||
      header.colors > (header.stitch_offset - kJpxIndexOffset) / kIndexBytes) {
    throw DesignReadError("not a JPX file: the colour list overlaps the stitch data");
  }
  if (header.stitch_offset > file.size()) {
    throw DesignReadError("JPX file truncated before its stitch data");
  }
  return header;
}

}  // namespace

// The per-colour RGB records behind the index list are left alone: the palette entries are what
// Janome machines show, and the records' layout is known from one producer only.
Pattern read_jpx(std::span<const std::uint8_t> data) {
  ByteCursor file(data);
  const JpxHeader header = read_jpx_header(file);
  Pattern pattern;
  pattern.threadlist.reserve(header.colors);
  file.seek(kJpxIndexOffset);
  for (std::uint32_t block = 0; block < header.colors; ++block) {
    pattern.threadlist.push_back(jef::palette_thread(file.u32le()));
  }
  file.seek(header.stitch_offset);
  if (!file.has(2)) throw DesignReadError("JPX file has no stitch data");
  jef::read_stitch_stream(file, jef::ReadOptions{}, pattern);
  return pattern;
}

}  // namespace embroidery
