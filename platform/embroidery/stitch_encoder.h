#pragma once
// Turns any Pattern into the vocabulary of one machine format. Every writer states its limits
// here and then only serialises the records it gets back: long moves are already split, trims
// and stops are already in the form the format can hold, and the stream ends with one END.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery {

enum class TrimStyle {
  Native,      // the format has a trim code: TRIM records pass through
  Drop,        // no trim: the following jumps remain
  JumpSignal,  // written as the format's run of jumps that cancel out (see `trim_signal`)
};

enum class StopStyle {
  Native,         // STOP records pass through
  AsColorChange,  // written as a change to the next block
  Drop,
};

struct EncoderLimits {
  int max_stitch = 0;  // longest |dx| or |dy| of one stitch record; 0 means no limit
  int max_jump = 0;    // the same for a jump record
  TrimStyle trim = TrimStyle::Native;
  std::vector<std::pair<int, int>> trim_signal;  // jump displacements summing to zero
  StopStyle stop = StopStyle::Native;
  // A stitch longer than max_stitch is laid as jumps followed by one stitch (the thread
  // stays one long stitch); set this to cut it into shorter sewn stitches instead.
  bool split_long_stitches_as_stitches = false;
  // Where the format's origin lies in the design's coordinates (PEC starts at the design's
  // corner, for instance); subtracted from every position before rounding.
  double origin_x = 0;
  double origin_y = 0;
};

struct EncodedRecord {
  int x = 0;  // absolute position after the record, rounded
  int y = 0;
  int dx = 0;  // displacement from the previous record
  int dy = 0;
  int command = STITCH;  // STITCH, JUMP, TRIM, STOP, COLOR_CHANGE or END
  std::uint32_t thread = 0;  // the colour block this record belongs to (after a change: the new one)
};

// Rules: positions are rounded before differences are taken, so no error accumulates;
// NEEDLE_SET becomes COLOR_CHANGE; a change before the first stitch is dropped, as is every
// record after the first END; a change or trim away from the needle is preceded by the
// jumps that reach it; the result always ends with exactly one END record.
std::vector<EncodedRecord> encode_stitches(const Pattern& pattern, const EncoderLimits& limits);

// Number of colour blocks the records sew (at least 1).
std::size_t count_blocks(const std::vector<EncodedRecord>& records);

}  // namespace embroidery
