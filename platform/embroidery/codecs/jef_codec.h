#pragma once
// Janome JEF: the layout both the reader and the writer rely on, and their options.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery::jef {

constexpr std::size_t kHeaderSize = 116;  // the colour table starts here
constexpr std::size_t kColorCountOffset = 24;
constexpr std::size_t kTableEntryBytes = 4;
constexpr std::uint32_t kMaxColors = 1000;  // more is not a JEF file
constexpr int kMaxMove = 127;               // per axis and record; -128 is the escape byte
constexpr std::uint8_t kEscape = 0x80;
constexpr std::uint8_t kColorChange = 0x01;
constexpr std::uint8_t kMove = 0x02;
constexpr std::uint8_t kEnd = 0x10;
constexpr std::uint32_t kThreadType = 0x0D;  // the only thread type real files carry
constexpr std::size_t kPaletteSlots = 79;    // 78 colours after the empty slot 0

// Stitch data starts after the header and the colour and thread-type tables of n entries.
constexpr std::size_t stitch_offset_for(std::size_t colors) {
  return kHeaderSize + 2 * kTableEntryBytes * colors;
}

struct ReadOptions {
  // A zero-length jump right after a sewn stitch is the trim mark of the common JEF style.
  bool zero_jump_marks_trim = true;
  // When above zero, a run of jumps after sewing whose lengths add up to more than this many
  // tenths of a millimetre also gets a TRIM, where the run passes the length (what machines
  // set to trim on long jumps do). Off by default: most files carry no such intent.
  double trim_after_jump_length = 0;
};

struct WriteOptions {
  // Write each TRIM as one zero-length jump before the move, as the common JEF style does;
  // machines that do not cut on it just skip it. Otherwise trims are dropped.
  bool write_trims = true;
  // `YYYYMMDDHHMMSS` for the header; empty means the current time (UTC).
  std::string timestamp;
};

Pattern read(std::span<const std::uint8_t> data, const ReadOptions& options);
std::vector<std::uint8_t> write(const Pattern& pattern, const WriteOptions& options);

}  // namespace embroidery::jef
