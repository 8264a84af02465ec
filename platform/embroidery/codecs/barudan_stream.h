#pragma once
// Decoding a stream of Barudan records (U01, DSB, Barudan DAT) into a pattern.

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

struct BarudanReadOptions {
  // A needle command naming the needle already in use after sewing. On a multi-needle machine
  // that is no change (U01 machines treat it so); DSB and DAT producers write it where the
  // design puts a new thread on the same needle, and their siblings in other formats change
  // colour exactly there.
  bool same_needle_changes_thread = false;
};

enum class BarudanStream {
  Read,        // the records up to the end code, the end of the data or a record not understood
  NotBarudan,  // the first record is no Barudan record: nothing was read
};

// Reads records from the cursor's position and appends them to the pattern (without the closing
// END), marking it as damaged when the data ends before the end code or a record not understood
// comes before it. Codes are decoded from the low five bits, never from whole bytes: producers
// differ in the sign bits they set on command records.
BarudanStream read_barudan_records(ByteCursor cursor, const BarudanReadOptions& options,
                                   Pattern& pattern);

}  // namespace embroidery
