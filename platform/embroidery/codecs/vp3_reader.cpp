#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_vp3(std::span<const std::uint8_t>) {
  throw UnsupportedFormatError("VP3 files cannot be read yet");
}

}  // namespace embroidery
