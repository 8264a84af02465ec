#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

std::vector<std::uint8_t> write_gcode(const Pattern&) {
  throw UnsupportedFormatError("GCODE files cannot be written yet");
}

}  // namespace embroidery
