#pragma once
// DST reading with the trim rules as options. DST has no trim code; files mark trims with jumps.

#include <cstdint>
#include <span>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

struct DstReadOptions {
  // Two jumps that cancel each other, after sewing: the trim mark of the most common style
  // (their XXX, JEF and EXP siblings have trim codes exactly there). They become one TRIM.
  bool trim_at_cancelling_jumps = true;
  // Infer a TRIM before every run of at least this many jumps after sewing, as a machine set to
  // cut after that many jumps would. 0 (the default) leaves plain jump runs alone: one common
  // producer writes long untrimmed stitches as runs of up to 12 jumps, so a run length alone
  // reports trims the design does not have.
  int trim_after_jump_run = 0;
};

Pattern read_dst(std::span<const std::uint8_t> data, const DstReadOptions& options);

// Appends the DST records from the cursor's position to the pattern (without the closing END):
// up to the end record, the end of the data or a truncated last record; data that ends before
// the end record marks the pattern as damaged. Returns the number of whole records read before
// the end record or the end of the data. Other formats built on the same records (EXY, TAP) read
// them here.
std::size_t read_dst_records(ByteCursor records, const DstReadOptions& options, Pattern& pattern);

}  // namespace embroidery
