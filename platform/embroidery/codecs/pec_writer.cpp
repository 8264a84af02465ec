#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pec_thumbnail.h"

namespace embroidery {
namespace {

// The block's header and stitch section header, and the frame of the empty design.
constexpr std::size_t kFixedPartsBytes = 1024;

}  // namespace

std::vector<std::uint8_t> write_pec(const Pattern& pattern) {
  const PecDesign design = prepare_pec_design(pattern);
  ByteWriter out;
  // Byte by byte: g++ 12 warns wrongly about a range insert into an empty vector.
  for (const char c : kPecSignature) out.u8(static_cast<std::uint8_t>(c));
  // Four bytes per record cover the longest stitch; reserving generously costs only address
  // space, while growing would copy the file.
  out.reserve(design.records.size() * 4 + (1 + design.color_indices.size()) * kPecThumbnailBytes +
              kFixedPartsBytes);
  write_pec_block(out, design);
  return out.take();
}

}  // namespace embroidery
