/*
 * Reads a bare PEC file. After checking the signature, it hands the rest to read_pec_block, which
 * fills the pattern's stitches. Each palette index the block lists then becomes its palette
 * thread, applied at the block's changes.
 */
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {

Pattern read_pec(std::span<const std::uint8_t> data) {
  ByteCursor file(data);
  if (file.text(kPecSignature.size()) != kPecSignature) {
    throw DesignReadError("not a PEC file: it does not start with '#PEC0001'");
  }
  Pattern pattern;
  const PecBlockContent block =
      read_pec_block(file.slice(kPecSignature.size(), file.size()), pattern);
  std::vector<PatternThread> threads;
  threads.reserve(block.color_indices.size());
  for (const std::uint8_t index : block.color_indices) threads.push_back(pec_palette_thread(index));
  apply_block_threads(pattern, block.changes, std::move(threads));
  // An empty label leaves the pattern without a name entry.
  if (!block.label.empty()) pattern.metadata["name"] = block.label;
  return pattern;
}

}  // namespace embroidery
