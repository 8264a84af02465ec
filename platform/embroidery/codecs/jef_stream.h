#pragma once
// The Janome stitch stream: 2-byte stitches and `80 cc` commands, y up in the file. JEF, SEW and
// JPX files all carry it, each behind a header of its own.

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/jef_codec.h"
#include "platform/embroidery/pattern.h"

namespace embroidery::jef {

// Decodes the records from the cursor's position up to `80 10`, an unknown command or the end of
// the data, appending them to `pattern` (model coordinates: y down) and ending it. Without the
// `80 10` the pattern is marked as damaged.
void read_stitch_stream(ByteCursor& cursor, const ReadOptions& options, Pattern& pattern);

// The palette entry a Janome colour index names; 0 and indices past the palette name no colour.
PatternThread palette_thread(std::uint32_t index);

}  // namespace embroidery::jef
