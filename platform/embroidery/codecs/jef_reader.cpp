#include <cmath>
#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/jef_codec.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace jef {
namespace {

// Second bytes after the escape that earlier readers report as further moves.
bool is_move_code(std::uint8_t code) {
  return code == kMove || code == 0x04 || code == 0x06;
}

struct Header {
  std::size_t stitch_offset = 0;
  std::uint32_t colors = 0;
};

Header read_header(ByteCursor& cursor) {
  if (!cursor.has(kHeaderSize)) throw DesignReadError("JEF file too short for its header");
  Header header;
  header.stitch_offset = cursor.u32le();
  cursor.seek(kColorCountOffset);
  header.colors = cursor.u32le();
  if (header.colors == 0 || header.colors > kMaxColors) {
    throw DesignReadError("not a JEF file: implausible colour count " +
                          std::to_string(header.colors));
  }
  if (header.stitch_offset < stitch_offset_for(header.colors)) {
    throw DesignReadError("not a JEF file: stitch data offset overlaps the colour tables");
  }
  if (header.stitch_offset > cursor.size()) {
    throw DesignReadError("JEF file truncated before its stitch data");
  }
  return header;
}

// Index i names palette entry i; out-of-range values wrap, and 0 is the palette's empty slot.
std::vector<PatternThread> read_threads(ByteCursor& cursor, std::uint32_t colors) {
  const std::vector<PatternThread>& palette = jef_thread_catalog();
  std::vector<PatternThread> threads;
  threads.reserve(colors);
  cursor.seek(kHeaderSize);
  for (std::uint32_t block = 0; block < colors; ++block) {
    const std::uint32_t index = cursor.u32le();
    threads.push_back(palette[index % kPaletteSlots]);
  }
  return threads;
}

// One pass over the records; positions are model coordinates (y down, JEF's y up negated).
class StitchDecoder {
 public:
  StitchDecoder(const ReadOptions& options, Pattern& pattern)
      : options_(options), pattern_(pattern) {}

  void decode(ByteCursor& cursor) {
    reserve_large(pattern_.stitches, pattern_.stitches.size() + cursor.remaining() / 2 + 1);
    while (cursor.has(2)) {
      const std::uint8_t first = cursor.u8();
      const std::uint8_t second = cursor.u8();
      if (first != kEscape) {
        stitch(static_cast<std::int8_t>(first), -static_cast<std::int8_t>(second));
        continue;
      }
      if (second == kEnd || !cursor.has(2)) break;
      const int dx = cursor.s8();
      const int dy = -cursor.s8();
      if (is_move_code(second)) {
        jump(dx, dy);
      } else if (second & 1) {
        change(dx, dy);
      } else {
        break;  // an unknown command: stop rather than guess
      }
    }
    pattern_.end();
  }

 private:
  void stitch(int dx, int dy) {
    x_ += dx;
    y_ += dy;
    pattern_.add(x_, y_, STITCH);
    after_stitch_ = true;
    in_sewing_run_ = true;
    run_length_ = 0;
    run_trimmed_ = false;
  }

  void jump(int dx, int dy) {
    const bool follows_stitch = after_stitch_;
    after_stitch_ = false;
    if (dx == 0 && dy == 0 && follows_stitch && options_.zero_jump_marks_trim) {
      pattern_.add(x_, y_, TRIM);
      run_trimmed_ = true;
      return;
    }
    if (options_.trim_after_jump_length > 0 && in_sewing_run_ && !run_trimmed_) {
      run_length_ += std::hypot(dx, dy);
      if (run_length_ > options_.trim_after_jump_length) {
        pattern_.add(x_, y_, TRIM);
        run_trimmed_ = true;
      }
    }
    x_ += dx;
    y_ += dy;
    pattern_.add(x_, y_, JUMP);
  }

  // A change record may carry a displacement (one library writes one); the needle follows it.
  void change(int dx, int dy) {
    x_ += dx;
    y_ += dy;
    pattern_.add(x_, y_, COLOR_CHANGE);
    after_stitch_ = false;
    in_sewing_run_ = false;
  }

  const ReadOptions& options_;
  Pattern& pattern_;
  int x_ = 0;
  int y_ = 0;
  bool after_stitch_ = false;
  // Jumps since the last stitch, for inferring trims from the length they travel.
  bool in_sewing_run_ = false;
  bool run_trimmed_ = false;
  double run_length_ = 0;
};

}  // namespace

Pattern read(std::span<const std::uint8_t> data, const ReadOptions& options) {
  ByteCursor cursor(data);
  const Header header = read_header(cursor);
  Pattern pattern;
  pattern.threadlist = read_threads(cursor, header.colors);
  cursor.seek(header.stitch_offset);
  if (!cursor.has(2)) throw DesignReadError("JEF file has no stitch data");
  StitchDecoder(options, pattern).decode(cursor);
  return pattern;
}

}  // namespace jef

Pattern read_jef(std::span<const std::uint8_t> data) {
  return jef::read(data, jef::ReadOptions{});
}

}  // namespace embroidery
