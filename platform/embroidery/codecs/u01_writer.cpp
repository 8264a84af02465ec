#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

std::vector<std::uint8_t> write_u01(const Pattern&) {
  throw UnsupportedFormatError("U01 files cannot be written yet");
}

}  // namespace embroidery
