#include <optional>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pec_block_body.h"
#include "platform/embroidery/codecs/pec_thumbnail.h"

namespace embroidery {
namespace {

// The block's header and stitch section header.
constexpr std::size_t kPecFixedPartsBytes = 1024;

}  // namespace

std::vector<std::uint8_t> write_pec(const Pattern& pattern) {
  PecDesign design = prepare_pec_design(pattern);
  // The walk that makes the stream checks the foreseen facts the thumbnails are drawn with;
  // where they missed, it is made again with the facts it found.
  std::optional<PecBlockBody> body;
  while (design.facts.sews) {
    body.emplace(design, pattern.stitches.size());
    PecStreamFacts found = walk_pec_records(
        pattern, design, [&body](std::span<const PecRecord> records) { body->add(records); });
    body->finish();
    if (found == design.facts) break;
    correct_pec_design(design, pattern, std::move(found));
  }

  ByteWriter out;
  // Byte by byte: g++ 12 warns wrongly about a range insert into an empty vector.
  for (const char c : kPecSignature) out.u8(static_cast<std::uint8_t>(c));
  if (!design.facts.sews) {
    write_empty_pec_block(out, design);
    return out.take();
  }
  out.reserve(body->stream().size() + (1 + design.color_indices.size()) * kPecThumbnailBytes +
              kPecFixedPartsBytes);
  write_pec_block(out, design, *body);
  return out.take();
}

}  // namespace embroidery
