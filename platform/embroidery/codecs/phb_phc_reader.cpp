// Brother PHB and PHC: a header with the design's PEC palette indices and one preview per colour,
// then a chain of sections that leads to a PEC stitch stream. The two differ only in where the
// header fields sit and how the chain is found.
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/format_table.h"

namespace embroidery {
namespace {

constexpr std::size_t kSignatureLength = 4;
constexpr std::size_t kTextOffset = 8;
constexpr std::size_t kSectionSignatureBytes = 10;  // `00 00 32 00 00 3C 2D 00 00 32`

struct PhbLayout {
  std::string_view signature;
  std::size_t text_length;
  std::size_t color_count_offset;
};

constexpr PhbLayout kPhcLayout{"#PHC", 36, 0x4D};
constexpr PhbLayout kPhbLayout{"#PHB", 72, 0x71};

// PHC: u32 at 0x30 plus 46 is where the chain starts: a u16 length and its section, a u32 length
// and its section. (The byte at 0x2B that some readers take for an offset is the last character
// of the text field, right only when the text happens to end in '.')
constexpr std::size_t kPhcChainPointer = 0x30;
constexpr std::size_t kPhcChainAfterPointer = 46;
constexpr std::size_t kPhcLeadInBytes = 25;  // block length, zeros, 0xF1, size, zeros, B0 01 E0 01

// PHB: u32 at 0x54 plus 0x52 is the first of two u32-length sections; the second's end holds a
// u32, then the section signature.
constexpr std::size_t kPhbChainPointer = 0x54;
constexpr std::size_t kPhbChainBase = 0x52;
constexpr std::size_t kPhbLeadInBytes = 17;  // block length, zeros, 0xF0, size, E0 01 B0 01

// The name from a text field written as `LA:` and the space-padded name; other producers put a
// copyright line there.
std::string label_of(std::span<const std::uint8_t> text) {
  if (text.size() < 3 || text[0] != 'L' || text[1] != 'A' || text[2] != ':') return {};
  std::string label;
  for (const std::uint8_t byte : text.subspan(3)) {
    if (byte == 0) break;
    if (byte < 0x20 || byte > 0x7E) return {};
    label.push_back(static_cast<char>(byte));
  }
  label.erase(label.find_last_not_of(' ') + 1);
  return label;
}

struct PhbHeader {
  std::vector<PatternThread> threads;  // one per colour block, from the header's index list
  std::string label;
};

PhbHeader read_phb_header(ByteCursor& file, const PhbLayout& layout) {
  if (file.text(kSignatureLength) != layout.signature) {
    throw DesignReadError("not a " + std::string(layout.signature.substr(1)) +
                          " file: it does not start with '" + std::string(layout.signature) + "'");
  }
  PhbHeader header;
  file.seek(kTextOffset);
  header.label = label_of(file.bytes(layout.text_length));
  file.seek(layout.color_count_offset);
  const std::uint16_t colors = file.u16le();
  const auto indices = file.bytes(colors);
  if (!file.ok()) throw DesignReadError("design file truncated in its header");
  header.threads.reserve(indices.size());
  for (const std::uint8_t index : indices) header.threads.push_back(pec_palette_thread(index));
  return header;
}

// From the section signature before the stitch stream: skips it, the colour list repeated, and
// the stitch block's lead-in.
void skip_to_stream(ByteCursor& file, std::size_t lead_in_bytes) {
  file.skip(kSectionSignatureBytes);
  file.skip(file.u8());
  file.skip(lead_in_bytes);
}

std::size_t phc_stream_start(ByteCursor& file) {
  file.seek(kPhcChainPointer);
  file.seek(std::size_t{file.u32le()} + kPhcChainAfterPointer);
  file.skip(file.u16le());
  file.skip(file.u32le());
  skip_to_stream(file, kPhcLeadInBytes);
  return file.position();
}

std::size_t phb_stream_start(ByteCursor& file) {
  file.seek(kPhbChainPointer);
  const std::size_t first = std::size_t{file.u32le()} + kPhbChainBase;
  file.seek(first);
  const std::size_t second = first + std::size_t{file.u32le()} + 2;
  file.seek(second);
  file.seek(second + std::size_t{file.u32le()});
  file.skip(4);
  skip_to_stream(file, kPhbLeadInBytes);
  return file.position();
}

Pattern read_brother_sections(std::span<const std::uint8_t> data, const PhbLayout& layout,
                              std::size_t (*stream_start)(ByteCursor&)) {
  ByteCursor file(data);
  PhbHeader header = read_phb_header(file, layout);
  const std::size_t start = stream_start(file);
  if (!file.ok() || start >= file.size()) {
    throw DesignReadError("design file ends before its stitch stream");
  }
  Pattern pattern;
  std::vector<std::size_t> changes;
  append_pec_stream(file.slice(start, file.size() - start), pattern, changes);
  pattern.end();
  apply_block_threads(pattern, changes, std::move(header.threads));
  if (!header.label.empty()) pattern.metadata["name"] = header.label;
  return pattern;
}

}  // namespace

Pattern read_phc(std::span<const std::uint8_t> data) {
  return read_brother_sections(data, kPhcLayout, phc_stream_start);
}

Pattern read_phb(std::span<const std::uint8_t> data) {
  return read_brother_sections(data, kPhbLayout, phb_stream_start);
}

}  // namespace embroidery
