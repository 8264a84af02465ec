#pragma once
// Decoding the Toyota 3-byte records (control, |dy|, |dx|) of 10O files and of CSD files after
// decryption.

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

enum class ToyotaStream {
  Read,       // the records up to the end code, the end of the data or a code not understood
  NotToyota,  // the first record is no Toyota record: nothing was read
};

// Appends the records from the cursor's position to the pattern (without the closing END),
// marking it as damaged when the data ends before the end code or a code not understood stops
// the reading.
ToyotaStream read_toyota_records(ByteCursor cursor, Pattern& pattern);

}  // namespace embroidery
