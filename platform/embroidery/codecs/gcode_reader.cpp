#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_gcode(std::span<const std::uint8_t>) {
  throw UnsupportedFormatError("GCODE files cannot be read yet");
}

}  // namespace embroidery
