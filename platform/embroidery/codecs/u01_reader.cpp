#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_u01(std::span<const std::uint8_t>) {
  throw UnsupportedFormatError("U01 files cannot be read yet");
}

}  // namespace embroidery
