#pragma once
// The design model shared by every codec: stitches in tenths of a millimetre with y growing
// downward, one thread per colour block, and free-form metadata.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/embroidery/large_buffer.h"

namespace embroidery {

// Stitch positions are in tenths of a millimetre.
inline constexpr double kUnitsPerMillimetre = 10.0;

// Command codes. STITCH is 0 so that a record without a command is a sewn stitch.
enum Command : int {
  STITCH = 0,
  JUMP = 1,
  TRIM = 2,
  STOP = 3,
  END = 4,
  COLOR_CHANGE = 5,
  NEEDLE_SET = 6,
};

// A command after which the next thread is used.
inline bool is_change_command(int command) {
  return command == COLOR_CHANGE || command == NEEDLE_SET || command == STOP;
}

struct Stitch {
  double x = 0;
  double y = 0;
  int command = STITCH;
};

// Raised when a thread has no colour to report.
class ThreadColorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PatternThread {
  std::optional<std::uint32_t> color;  // 0xRRGGBB
  std::string description;             // the colour's name
  std::string catalog_number;
  std::string brand;
  std::string chart;  // the maker's colour chart, where a format stores one

  // An entry with nothing in it: a placeholder slot of a palette.
  bool is_empty() const;
  // "#rrggbb"; throws ThreadColorError when the thread has no colour.
  std::string color_hex() const;
  // {red, green, blue}; throws ThreadColorError when the thread has no colour.
  std::array<std::uint8_t, 3> color_components() const;
  // Position of the palette entry nearest in colour, skipping entries without a colour;
  // no value when this thread has no colour or the palette has no coloured entry.
  std::optional<std::size_t> nearest_color_index(const std::vector<PatternThread>& palette) const;
};

// Weighted "red-mean" colour distance between two 0xRRGGBB colours (see colour matching notes).
long color_distance(std::uint32_t first, std::uint32_t second);

// What a file tells is missing from the design it holds: it was cut short or broken off, and
// the pattern read from it holds only the records before that point.
struct ReadDamage {
  enum class Kind {
    kNoEndRecord,     // the data ends before the end record the format closes its stitches with
    kRecordsMissing,  // a count in the file names `missing` records more than the data holds
    kBytesMissing,    // a length in the file reaches `missing` bytes past the end of the data
    kUnknownRecord,   // a record the reader does not know ends the reading, `missing` bytes
                      // before the end of the stitch data
  };
  Kind kind = Kind::kNoEndRecord;
  std::uint64_t missing = 0;
  bool operator==(const ReadDamage&) const = default;
};

// A design's stitches; a large design's take huge pages (large_buffer.h).
using StitchList = std::vector<Stitch, LargeBufferAllocator<Stitch>>;

struct Pattern {
  StitchList stitches;
  std::vector<PatternThread> threadlist;
  std::map<std::string, std::string> metadata;
  std::optional<ReadDamage> damage;  // no value: the file held its whole design

  void add(double x, double y, int command = STITCH) { stitches.push_back({x, y, command}); }
  // Appends an END at the last position unless the stream already ends with one.
  void end();
};

struct Bounds {
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
  double width() const { return max_x - min_x; }
  double height() const { return max_y - min_y; }
};

// Spans every record (stitches, jumps, trims, changes); all zero for an empty pattern.
Bounds pattern_bounds(const Pattern& pattern);
std::size_t count_commands(const Pattern& pattern, int command);

struct ThreadBlock {
  std::span<const Stitch> stitches;
  const PatternThread* thread = nullptr;  // no thread past the end of the thread list
};

// Cuts a block after every change command; the change ends the block it closes, and a change
// as the very first record opens no empty block.
std::vector<ThreadBlock> split_by_thread(const Pattern& pattern);

// Number of change commands, i.e. colour blocks minus one for a non-empty design.
std::size_t count_color_changes(const Pattern& pattern);

}  // namespace embroidery
