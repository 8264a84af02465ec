#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

std::vector<std::uint8_t> write_vp3(const Pattern&) {
  throw UnsupportedFormatError("VP3 files cannot be written yet");
}

}  // namespace embroidery
