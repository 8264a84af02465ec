#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_exp(std::span<const std::uint8_t>) {
  throw UnsupportedFormatError("EXP files cannot be read yet");
}

}  // namespace embroidery
