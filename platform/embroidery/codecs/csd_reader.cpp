#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/csd_cipher.h"
#include "platform/embroidery/codecs/toyota_stream.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// The encrypted header after the identifier: 16 RGB colours, two unknown bytes, then the
// palette index of each colour block in sewing order.
constexpr std::size_t kColorsOffset = csd::kIdentifierSize;
constexpr std::size_t kPaletteSize = 16;
constexpr std::size_t kOrderOffset = 58;
constexpr std::size_t kOrderSize = 14;
constexpr std::size_t kCsdRecordsOffset = kOrderOffset + kOrderSize;

struct CsdHeader {
  std::vector<std::uint8_t> plain;  // from kColorsOffset to kCsdRecordsOffset

  std::uint32_t color(std::size_t palette_index) const {
    const std::size_t at = 3 * palette_index;
    return std::uint32_t{plain[at]} << 16 | std::uint32_t{plain[at + 1]} << 8 | plain[at + 2];
  }
  std::uint8_t order(std::size_t block) const {
    return plain[kOrderOffset - kColorsOffset + block];
  }
};

// Any eight bytes make an identifier (an unknown one picks the second key type), so the
// decrypted colour order is the check: fourteen indices into a 16-colour palette do not come out
// of other data by chance.
CsdHeader read_csd_header(ByteCursor& cursor, const csd::Decryptor& decryptor) {
  cursor.seek(kColorsOffset);
  CsdHeader header{decryptor.decrypt(cursor.bytes(kCsdRecordsOffset - kColorsOffset), kColorsOffset)};
  for (std::size_t block = 0; block < kOrderSize; ++block) {
    if (header.order(block) >= kPaletteSize)
      throw DesignReadError("not a CSD file: its colour order names no palette colour");
  }
  return header;
}

// One thread per colour block in the file's order table. The table describes fourteen blocks;
// a design with more leaves the later blocks without a thread rather than guess one.
std::vector<PatternThread> block_threads(const CsdHeader& header, const Pattern& pattern) {
  const std::size_t changes = count_color_changes(pattern);
  // A change before anything else still moves the file to the next entry, but opens no block.
  const std::size_t first =
      !pattern.stitches.empty() && is_change_command(pattern.stitches.front().command) ? 1 : 0;
  std::vector<PatternThread> threads;
  for (std::size_t block = first; block <= changes && block < kOrderSize; ++block) {
    PatternThread thread;
    thread.color = header.color(header.order(block));
    threads.push_back(thread);
  }
  return threads;
}

}  // namespace

// Probing tries this reader on any file, so everything that is not a CSD file must fail fast:
// the header is decrypted and checked before anything else is.
Pattern read_csd(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  if (!cursor.has(kCsdRecordsOffset))
    throw DesignReadError("not a CSD file: shorter than its 72-byte header");
  const auto identifier = cursor.bytes(csd::kIdentifierSize);
  const csd::Decryptor decryptor(identifier.first<csd::kIdentifierSize>());
  const CsdHeader header = read_csd_header(cursor, decryptor);

  cursor.seek(kCsdRecordsOffset);
  const std::vector<std::uint8_t> records =
      decryptor.decrypt(cursor.bytes(cursor.remaining()), kCsdRecordsOffset);
  Pattern pattern;
  reserve_large(pattern.stitches, records.size() / 3 + 1);
  if (read_toyota_records(ByteCursor(records), pattern) == ToyotaStream::NotToyota)
    throw DesignReadError("not a CSD file: the first record is not a CSD record");
  pattern.end();
  pattern.threadlist = block_threads(header, pattern);
  return pattern;
}

}  // namespace embroidery
