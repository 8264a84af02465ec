#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"

namespace embroidery {

std::vector<std::uint8_t> write_pec(const Pattern& pattern) {
  const PecDesign design = prepare_pec_design(pattern);
  ByteWriter out;
  // Byte by byte: g++ 12 warns wrongly about a range insert into an empty vector.
  for (const char c : kPecSignature) out.u8(static_cast<std::uint8_t>(c));
  out.reserve(design.records.size() * 2 + 1024);
  write_pec_block(out, design);
  return out.take();
}

}  // namespace embroidery
