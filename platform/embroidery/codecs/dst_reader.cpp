#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_dst(std::span<const std::uint8_t>) {
  throw UnsupportedFormatError("DST files cannot be read yet");
}

}  // namespace embroidery
