#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_xxx(std::span<const std::uint8_t>) {
  throw UnsupportedFormatError("XXX files cannot be read yet");
}

}  // namespace embroidery
