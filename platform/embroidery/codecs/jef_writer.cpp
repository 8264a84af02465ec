#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

std::vector<std::uint8_t> write_jef(const Pattern&) {
  throw UnsupportedFormatError("JEF files cannot be written yet");
}

}  // namespace embroidery
