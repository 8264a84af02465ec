#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/vp3_codec.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace vp3 {
namespace {

// Header fields skipped on the way to what the reader needs.
constexpr std::size_t kSummaryFieldsBytes =
    4 * 4 + 4 + 2 + 1 + 2;  // extents, count, n, 0x0C, designs
constexpr std::size_t kDesignPaddingBytes = 3;
constexpr std::size_t kDesignExtentsBytes = 6 * 4;
constexpr std::size_t kDesignConstantsBytes = 2 + 16 + 6;  // 64 64, the matrix, "xxPP" 01 00
constexpr std::size_t kColorEntryBytes = 6;                // R, G, B, parts, u16 length
constexpr std::size_t kBlockShiftBytes = 8;
constexpr std::size_t kBlockTrailerBytes = 1;

// Consumes the bytes of `tag` when they come next; false when anything else does.
bool read_tag(ByteCursor& cursor, std::span<const std::uint8_t> tag) {
  if (!cursor.has(tag.size())) return false;
  for (const std::uint8_t expected : tag) {
    if (cursor.u8() != expected) return false;
  }
  return true;
}

void skip_string(ByteCursor& cursor) {
  cursor.skip(cursor.u16be());
}

bool is_utf8(const std::string& text) {
  std::size_t index = 0;
  while (index < text.size()) {
    const auto lead = static_cast<unsigned char>(text[index]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || index + length > text.size()) return false;
    for (std::size_t next = 1; next < length; ++next) {
      if ((static_cast<unsigned char>(text[index + next]) >> 6) != 0x2) return false;
    }
    index += length;
  }
  return true;
}

// Thread texts are 8-bit; most are ASCII, and anything that is not UTF-8 is taken as Latin-1.
std::string read_narrow_string(ByteCursor& cursor) {
  std::string text = cursor.text(cursor.u16be());
  if (is_utf8(text)) return text;
  std::string converted;
  converted.reserve(2 * text.size());
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      converted.push_back(byte);
    } else {
      converted.push_back(static_cast<char>(0xC0 | code >> 6));
      converted.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return converted;
}

PatternThread read_thread(ByteCursor& cursor) {
  PatternThread thread;
  const std::uint8_t colors = cursor.u8();
  cursor.skip(1);  // colour transition
  if (colors > 0) {
    const std::uint8_t red = cursor.u8();
    const std::uint8_t green = cursor.u8();
    const std::uint8_t blue = cursor.u8();
    thread.color = std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
    cursor.skip(kColorEntryBytes - 3);
    // Only the first colour of a variegated thread is kept.
    cursor.skip(kColorEntryBytes * (colors - 1u));
  }
  cursor.skip(2);  // thread type and weight
  thread.catalog_number = read_narrow_string(cursor);
  thread.description = read_narrow_string(cursor);
  thread.brand = read_narrow_string(cursor);
  return thread;
}

// Decodes designs and colour blocks in one pass. Positions are kept in micrometres with y down
// so that header positions and stitch deltas add up exactly.
class Vp3Decoder {
 public:
  explicit Vp3Decoder(Pattern& pattern) : pattern_(pattern) {}

  void read_file(ByteCursor& cursor) {
    if (!read_tag(cursor, kMagic)) throw DesignReadError("not a VP3 file: no %vsm% signature");
    skip_string(cursor);  // producer
    if (!read_tag(cursor, kSummaryTag)) throw DesignReadError("not a VP3 file: no summary block");
    const std::uint32_t rest_of_file = cursor.u32be();
    const std::uint64_t file_end = std::uint64_t{cursor.position()} + rest_of_file;
    skip_string(cursor);  // settings notes
    cursor.skip(kSummaryFieldsBytes - 2);
    const std::uint16_t designs = cursor.u16be();
    if (!cursor.ok()) throw DesignReadError("VP3 file truncated in its header");
    reserve_large(pattern_.stitches, cursor.remaining() / 2 + 1);
    for (std::uint16_t design = 0; design < designs && !stopped_; ++design) {
      if (!read_design(cursor)) break;
    }
    if (!reached_stitches_) throw DesignReadError("VP3 file truncated before its stitches");
    // The summary gives the length of the rest of the file, exactly in every file seen.
    if (file_end > cursor.size()) {
      pattern_.damage = ReadDamage{ReadDamage::Kind::kBytesMissing, file_end - cursor.size()};
    }
    pattern_.end();
  }

 private:
  bool read_design(ByteCursor& cursor) {
    if (!read_tag(cursor, kDesignTag)) return false;
    const std::uint32_t length = cursor.u32be();
    const std::size_t design_end =
        cursor.position() + std::min<std::size_t>(length, cursor.remaining());
    centre_x_ = cursor.s32be();
    centre_y_ = -static_cast<std::int64_t>(cursor.s32be());
    cursor.skip(kDesignPaddingBytes + kDesignExtentsBytes);
    skip_string(cursor);  // settings notes
    cursor.skip(kDesignConstantsBytes);
    skip_string(cursor);  // producer again
    const std::uint16_t blocks = cursor.u16be();
    if (!cursor.ok()) return false;
    for (std::uint16_t block = 0; block < blocks && !stopped_; ++block) {
      if (!read_color_block(cursor)) return false;
    }
    // A colour block that ran past its declared length may have run past the design's too.
    cursor.seek(std::max(design_end, cursor.position()));
    return true;
  }

  // The block is read from the whole file, not from a slice of its declared length: files of one
  // producer declare blocks 25 bytes shorter than the stitch run in them, whose own length is
  // right (it agrees with the file's stitch count).
  bool read_color_block(ByteCursor& cursor) {
    if (!read_tag(cursor, kColorBlockTag)) return false;
    const std::uint32_t length = cursor.u32be();
    const std::size_t start = cursor.position();
    const std::size_t declared_end = start + std::min<std::size_t>(length, cursor.remaining());
    ByteCursor block = cursor;

    const std::int64_t start_x = centre_x_ + block.s32be();
    const std::int64_t start_y = centre_y_ - block.s32be();
    PatternThread thread = read_thread(block);
    block.skip(kBlockShiftBytes);
    if (!block.ok()) return false;
    if (blocks_read_++ > 0) pattern_.add(units(x_), units(y_), COLOR_CHANGE);
    pattern_.threadlist.push_back(std::move(thread));
    if (start_x != x_ || start_y != y_) {
      x_ = start_x;
      y_ = start_y;
      pattern_.add(units(x_), units(y_), JUMP);
    }
    if (!read_tag(block, kStitchRunTag)) return false;
    const std::uint32_t run_length = block.u32be();
    const std::size_t run_start = block.position();
    const std::size_t run_end = run_start + std::min<std::size_t>(run_length, block.remaining());
    ByteCursor run = block.slice(run_start, run_end - run_start);
    run.skip(kStitchRunLeadIn.size());
    if (!run.ok()) return false;
    // The block ends with a 0x00 after its run; a declared end inside the run is not believed.
    cursor.seek(std::max(declared_end, std::min(run_end + kBlockTrailerBytes, cursor.size())));
    reached_stitches_ = true;
    decode_stitches(run);
    return true;
  }

  // A long move is not sewn, but files from several producers let it end on a penetration
  // without a stitch landing there; a zero-length stitch right after it is that landing.
  void decode_stitches(ByteCursor& run) {
    landing_due_ = false;
    move_continues_ = false;
    while (run.has(2)) {
      const std::uint8_t first = run.u8();
      const std::uint8_t second = run.u8();
      if (first != kEscape) {
        stitch(static_cast<std::int8_t>(first), static_cast<std::int8_t>(second));
        continue;
      }
      if (second == kLongMove) {
        if (!run.has(4)) break;
        const int dx = run.s16be();
        const int dy = run.s16be();
        if (run.peek(0) == kEscape && run.peek(1) == kLongMoveClose) run.skip(2);
        long_move(dx, dy);
      } else if (second == kTrim) {
        move_continues_ = false;
        land();
        pattern_.add(units(x_), units(y_), TRIM);
      } else if (second != kNull && second != kLongMoveClose) {
        stopped_ = true;  // an unknown command: stop rather than guess
        pattern_.damage =
            ReadDamage{ReadDamage::Kind::kUnknownRecord, run.size() - (run.position() - 2)};
        break;
      }
    }
    land();
  }

  void stitch(int dx, int dy) {
    if (dx != 0 || dy != 0) land();
    landing_due_ = false;
    move_continues_ = false;
    x_ += std::int64_t{dx} * kMicrometresPerUnit;
    y_ += std::int64_t{dy} * kMicrometresPerUnit;
    pattern_.add(units(x_), units(y_), STITCH);
  }

  // A move longer than one long move holds comes as pieces that go the full limit along the
  // move's longer axis; those and the piece after them are one move, with no penetration between
  // them. Real moves stay far below the limit, so a producer's long moves in a row (each of which
  // may end on a penetration) are never taken for pieces.
  void long_move(int dx, int dy) {
    if (!move_continues_) land();
    x_ += std::int64_t{dx} * kMicrometresPerUnit;
    y_ += std::int64_t{dy} * kMicrometresPerUnit;
    if (move_continues_) {
      pattern_.stitches.back().x = units(x_);
      pattern_.stitches.back().y = units(y_);
    } else {
      pattern_.add(units(x_), units(y_), JUMP);
    }
    landing_due_ = true;
    move_continues_ = std::max(std::abs(dx), std::abs(dy)) >= kMaxLongMove;
  }

  // The penetration at the end of a long move that no stitch landed on.
  void land() {
    if (!landing_due_) return;
    landing_due_ = false;
    pattern_.add(units(x_), units(y_), STITCH);
  }

  static double units(std::int64_t micrometres) {
    return static_cast<double>(micrometres) / kMicrometresPerUnit;
  }

  Pattern& pattern_;
  std::int64_t centre_x_ = 0;
  std::int64_t centre_y_ = 0;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::size_t blocks_read_ = 0;
  bool landing_due_ = false;
  bool move_continues_ = false;  // the last long move was a piece of a longer one
  bool reached_stitches_ = false;
  bool stopped_ = false;
};

}  // namespace
}  // namespace vp3

Pattern read_vp3(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  Pattern pattern;
  vp3::Vp3Decoder(pattern).read_file(cursor);
  return pattern;
}

}  // namespace embroidery
