#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_jef(std::span<const std::uint8_t>) {
  throw UnsupportedFormatError("JEF files cannot be read yet");
}

}  // namespace embroidery
