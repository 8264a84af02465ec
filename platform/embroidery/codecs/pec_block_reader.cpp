#include <algorithm>
#include <string>
#include <utility>

#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

constexpr std::size_t kLabelOffset = 3;
constexpr std::size_t kLabelLength = 16;
constexpr std::size_t kColorCountOffset = 48;
constexpr std::size_t kSectionOffset = 512;
constexpr std::size_t kSectionLengthOffset = 514;
constexpr std::size_t kStreamOffset = 528;
// The vendor writes an empty design as a 13-byte section without stream.
constexpr std::size_t kShortestSectionWithStream = kStreamOffset - kSectionOffset + 1;
constexpr std::uint8_t kNoColors = 0xFF;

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

// One coordinate in the short (7-bit) or long (12-bit, with flags) form; false at end of data.
bool read_value(ByteCursor& stream, StreamValue& out) {
  const std::uint8_t first = stream.u8();
  if (!stream.ok()) return false;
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

class StreamDecoder {
 public:
  StreamDecoder(ByteCursor stream, Pattern& pattern) : stream_(stream), pattern_(pattern) {}

  void decode() {
    // Two bytes per stitch at least: reserve what the section could hold at most.
    pattern_.stitches.reserve(pattern_.stitches.size() + stream_.remaining() / 2 + 1);
    while (!stream_.at_end()) {
      const std::uint8_t first = stream_.peek();
      if (first == kEndByte) break;
      if (first == kChangeByte) {
        if (stream_.peek(1) != kChangeSecondByte) break;  // an unknown code: stop safely
        stream_.skip(kChangeRecordLength);
        if (!stream_.ok()) break;
        pattern_.add(x_, y_, COLOR_CHANGE);
        continue;
      }
      if (!read_move()) break;
    }
  }

 private:
  bool read_move() {
    StreamValue dx;
    StreamValue dy;
    if (!read_value(stream_, dx) || !read_value(stream_, dy)) return false;
    const std::uint8_t flags = dx.flags | dy.flags;
    if (flags & kTrimFlag) pattern_.add(x_, y_, TRIM);
    x_ += dx.value;
    y_ += dy.value;
    pattern_.add(x_, y_, (flags & (kTrimFlag | kJumpFlag)) ? JUMP : STITCH);
    return true;
  }

  ByteCursor stream_;
  Pattern& pattern_;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace

PecBlockContent read_pec_block(ByteCursor block, Pattern& pattern) {
  if (block.text(kLabelOffset) != "LA:")
    throw DesignReadError("PEC block does not start with 'LA:'");
  PecBlockContent content;
  content.label = printable_label(block.bytes(kLabelLength));

  block.seek(kColorCountOffset);
  const std::uint8_t count_byte = block.u8();
  if (count_byte != kNoColors) {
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
    StreamDecoder(block.slice(kStreamOffset, stream_length), pattern).decode();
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

void apply_block_threads(Pattern& pattern, std::vector<PatternThread> block_threads) {
  const std::size_t blocks = split_by_thread(pattern).size();
  if (block_threads.size() > blocks) block_threads.resize(blocks);
  std::size_t block = 0;
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    Stitch& stitch = pattern.stitches[index];
    if (!is_change_command(stitch.command) || index == 0) continue;
    ++block;
    if (stitch.command == COLOR_CHANGE && block < block_threads.size() &&
        same_thread(block_threads[block], block_threads[block - 1])) {
      stitch.command = STOP;
    }
  }
  pattern.threadlist = std::move(block_threads);
}

}  // namespace embroidery
