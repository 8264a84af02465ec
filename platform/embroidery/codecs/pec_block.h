#pragma once
// The PEC block: the machine part of Brother designs. A .pec file is a signature and one block; a
// .pes file carries one block at an offset its header gives. Both codecs read and write the block
// here, so machines see the same stream, colour list and thumbnails from either.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/pattern.h"
#include "platform/embroidery/stitch_encoder.h"

namespace embroidery {

inline constexpr std::string_view kPecSignature = "#PEC0001";
// A block can list at most 255 colours: the count byte holds count - 1 and 0xFF means none.
inline constexpr std::size_t kMaxPecColors = 255;
inline constexpr std::size_t kPecMaxMove = 2047;

// What the reader of a block found besides the stitches.
struct PecBlockContent {
  std::string label;                        // printable label, trailing spaces removed
  std::vector<std::uint8_t> color_indices;  // PEC palette index of each colour block
  // Where each COLOR_CHANGE the stream gave stands in the pattern, so threads can be applied to
  // the blocks without another walk over every stitch.
  std::vector<std::size_t> changes;
};

// Reads the block that starts at `block`'s first byte, appending the stitches to `pattern` (with
// a COLOR_CHANGE for every change record, and END). Throws DesignReadError when the block does not
// start with "LA:" or ends before its stitch stream; a stream cut short keeps what was read.
PecBlockContent read_pec_block(ByteCursor block, Pattern& pattern);

// The thread of a PEC palette index; an index outside the palette gives a thread without colour.
PatternThread pec_palette_thread(std::uint8_t index);

// Every field equal: the same thread, though stored twice.
bool same_thread(const PatternThread& first, const PatternThread& second);

// Gives the pattern one thread per colour block and turns every change between two equal threads
// into a STOP: a PEC block shows a stop as a change to the colour already in use. `changes` are
// the positions read_pec_block found; the pattern ends with the END it appended.
void apply_block_threads(Pattern& pattern, const std::vector<std::size_t>& changes,
                         std::vector<PatternThread> block_threads);

// The span of a stream's records; the writer places the design's top-left corner at 0, 0.
struct RecordExtent {
  int min_x = 0;
  int min_y = 0;
  int max_x = 0;
  int max_y = 0;
  int width() const { return max_x - min_x; }
  int height() const { return max_y - min_y; }
};

// One record of the normalised stream, as compactly as the writers use it: the position after the
// record in stream coordinates (its move is the difference from the previous record's, which
// starts at 0, 0), its encoder command and its colour block.
struct PecRecord {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t command = STITCH;
  std::uint8_t block = 0;  // enough: a design with more blocks than kMaxPecColors is refused
};

// A design made ready for a PEC block: the normalised stream in stream coordinates (origin at the
// top-left corner of the design), and the thread and palette index of every colour block.
struct PecDesign {
  std::vector<PecRecord> records;  // empty for a design with no stitches
  std::vector<PatternThread>
      block_threads;  // always coloured: the palette's where the design had none
  std::vector<std::uint8_t> color_indices;  // one per block; empty for a design with no stitches
  RecordExtent extent;
  std::string label;
};

// Throws DesignWriteError when the design has more colour blocks than a block can list.
PecDesign prepare_pec_design(const Pattern& pattern);

// Writes the block (header, stitch section, thumbnails) at the writer's current end.
void write_pec_block(ByteWriter& out, const PecDesign& design);

}  // namespace embroidery
