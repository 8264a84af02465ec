#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"
#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

constexpr std::size_t kLabelOffset = 3;
constexpr std::size_t kPecColorCountOffset = 48;
constexpr std::size_t kSectionOffset = 512;
constexpr std::size_t kSectionLengthOffset = 514;
constexpr std::size_t kStreamOffset = 528;
// The vendor writes an empty design as a 13-byte section without stream.
constexpr std::size_t kShortestSectionWithStream = kStreamOffset - kSectionOffset + 1;

constexpr std::uint8_t kEndByte = 0xFF;
constexpr std::uint8_t kChangeByte = 0xFE;
constexpr std::uint8_t kChangeSecondByte = 0xB0;
constexpr std::size_t kChangeRecordLength = 3;
constexpr std::uint8_t kLongForm = 0x80;
constexpr std::uint8_t kTrimFlag = 0x20;
constexpr std::uint8_t kJumpFlag = 0x10;
constexpr int kShortSignBit = 0x40;
constexpr int kShortRange = 0x80;
constexpr int kLongSignBit = 0x800;
constexpr int kLongRange = 0x1000;

// Only printable ASCII survives: some producers put a control byte or a high byte in the label.
std::string printable_label(std::span<const std::uint8_t> raw) {
  std::string label;
  for (const std::uint8_t byte : raw) {
    if (byte < 0x20 || byte > 0x7E) return {};
    label.push_back(static_cast<char>(byte));
  }
  label.erase(label.find_last_not_of(' ') + 1);
  return label;
}

struct StreamValue {
  int value = 0;
  std::uint8_t flags = 0;
};

// One coordinate in the short (7-bit) or long (12-bit, with flags) form whose first byte has been
// read; false at end of data.
inline bool read_value(std::uint8_t first, ByteCursor& stream, StreamValue& out) {
  if ((first & kLongForm) == 0) {
    out.value = first & 0x7F;
    if (out.value & kShortSignBit) out.value -= kShortRange;
    out.flags = 0;
    return true;
  }
  const std::uint8_t second = stream.u8();
  if (!stream.ok()) return false;
  out.value = (first & 0x0F) << 8 | second;
  if (out.value & kLongSignBit) out.value -= kLongRange;
  out.flags = first & (kTrimFlag | kJumpFlag);
  return true;
}

// Decodes the stitch stream, handing every record to `sink(x, y, command)` in order. The same
// walk counts the records before they are stored, so the pattern grows by one exact reservation.
// Returns what the stream tells is missing when it stops before its end byte.
template <typename Sink>
std::optional<ReadDamage> decode_stream(ByteCursor stream, Sink&& sink) {
  constexpr ReadDamage kCutShort{ReadDamage::Kind::kNoEndRecord};
  double x = 0;
  double y = 0;
  while (true) {
    const std::size_t start = stream.position();
    const std::uint8_t first = stream.u8();
    if (!stream.ok()) return kCutShort;
    if (first == kEndByte) return std::nullopt;
    if (first == kChangeByte) {
      if (stream.at_end()) return kCutShort;
      if (stream.peek() != kChangeSecondByte) {
        // An unknown code: stop safely.
        return ReadDamage{ReadDamage::Kind::kUnknownRecord, stream.size() - start};
      }
      stream.skip(kChangeRecordLength - 1);
      if (!stream.ok()) return kCutShort;
      sink(x, y, COLOR_CHANGE);
      continue;
    }
    StreamValue dx;
    StreamValue dy;
    if (!read_value(first, stream, dx)) return kCutShort;
    const std::uint8_t second = stream.u8();
    if (!stream.ok() || !read_value(second, stream, dy)) return kCutShort;
    const std::uint8_t flags = dx.flags | dy.flags;
    if (flags & kTrimFlag) sink(x, y, TRIM);
    x += dx.value;
    y += dy.value;
    sink(x, y, (flags & (kTrimFlag | kJumpFlag)) ? JUMP : STITCH);
  }
}

}  // namespace

void append_pec_stream(ByteCursor stream, Pattern& pattern, std::vector<std::size_t>& changes) {
  std::size_t records = 0;
  decode_stream(stream, [&records](double, double, int) { ++records; });
  StitchList& stitches = pattern.stitches;
  reserve_large(stitches, stitches.size() + records + 1);  // and the END that closes the pattern
  pattern.damage = decode_stream(stream, [&stitches, &changes](double x, double y, int command) {
    if (command == COLOR_CHANGE) changes.push_back(stitches.size());
    stitches.push_back({x, y, command});
  });
}

PecBlockContent read_pec_block(ByteCursor block, Pattern& pattern) {
  if (block.text(kLabelOffset) != "LA:")
    throw DesignReadError("PEC block does not start with 'LA:'");
  PecBlockContent content;
  content.label = printable_label(block.bytes(kPecLabelLength));

  block.seek(kPecColorCountOffset);
  const std::uint8_t count_byte = block.u8();
  if (count_byte != kPecNoColors) {
    const auto indices = block.bytes(std::size_t{count_byte} + 1);
    content.color_indices.assign(indices.begin(), indices.end());
  }
  block.seek(kSectionLengthOffset);
  const std::size_t section_length = block.u24le();
  if (!block.ok()) throw DesignReadError("PEC block ends before its stitch section");

  if (section_length >= kShortestSectionWithStream) {
    if (block.size() < kStreamOffset)
      throw DesignReadError("PEC block ends before its stitch stream");
    const std::size_t stream_length = section_length - (kStreamOffset - kSectionOffset);
    append_pec_stream(block.slice(kStreamOffset, stream_length), pattern, content.changes);
    // A stream cut short where the section's length reaches past the data: the file was cut.
    const std::size_t section_end = kSectionOffset + section_length;
    if (pattern.damage && section_end > block.size())
      pattern.damage = ReadDamage{ReadDamage::Kind::kBytesMissing, section_end - block.size()};
  }
  pattern.end();
  return content;
}

bool same_thread(const PatternThread& first, const PatternThread& second) {
  return first.color == second.color && first.description == second.description &&
         first.catalog_number == second.catalog_number && first.brand == second.brand &&
         first.chart == second.chart;
}

PatternThread pec_palette_thread(std::uint8_t index) {
  const auto& palette = pec_thread_palette();
  return index < palette.size() ? palette[index] : PatternThread{};
}

void apply_block_threads(Pattern& pattern, const std::vector<std::size_t>& changes,
                         std::vector<PatternThread> block_threads) {
  // The pattern ends with END, so every change but one opening the pattern starts a block.
  const std::size_t opening_change = !changes.empty() && changes.front() == 0 ? 1 : 0;
  const std::size_t blocks = changes.size() - opening_change + 1;
  if (block_threads.size() > blocks) block_threads.resize(blocks);
  for (std::size_t block = 1; block < block_threads.size(); ++block) {
    if (same_thread(block_threads[block], block_threads[block - 1])) {
      pattern.stitches[changes[opening_change + block - 1]].command = STOP;
    }
  }
  pattern.threadlist = std::move(block_threads);
}

}  // namespace embroidery
