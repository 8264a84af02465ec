#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// Zeng Hsing ZHS, little-endian: a header with the offsets of the stitch data and the thread
// block, the thread block (RGB colours and a text with each thread's chart, name and number),
// a preview, and 3-byte stitch records.
constexpr std::string_view kZhsSignature = "HSING11";
constexpr std::size_t kStitchOffsetField = 0x0F;
constexpr std::size_t kZhsHeaderSize = 0x2C;

constexpr std::size_t kZhsRecordSize = 3;
constexpr std::uint8_t kZhsJump = 0x01;
constexpr std::uint8_t kZhsStitch = 0x02;
constexpr std::uint8_t kZhsColorChange = 0x04;
// Every 85th record, and the one after the end, holds a checksum, not a move.
constexpr std::uint8_t kChecksum = 0x10;
// Not seen in files; its move is carried into the next stitch or jump.
constexpr std::uint8_t kCarriedMove = 0x41;
constexpr std::uint8_t kZhsEnd = 0x80;

// The thread text: per colour `&$` chart `&#` name `&#` catalogue number `&%`.
constexpr std::string_view kChartMark = "&$";
constexpr std::string_view kFieldMark = "&#";
constexpr std::string_view kThreadEndMark = "&%";

std::string printable(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return {};
  }
  return std::string(text);
}

// The text fields of one thread from `position` on; false when the text holds no more threads.
bool next_thread_text(std::string_view text, std::size_t& position, PatternThread& thread) {
  const std::size_t chart = text.find(kChartMark, position);
  if (chart == std::string_view::npos) return false;
  const std::size_t name = text.find(kFieldMark, chart + kChartMark.size());
  if (name == std::string_view::npos) return false;
  const std::size_t number = text.find(kFieldMark, name + kFieldMark.size());
  if (number == std::string_view::npos) return false;
  const std::size_t end = text.find(kThreadEndMark, number + kFieldMark.size());
  if (end == std::string_view::npos) return false;
  auto between = [&](std::size_t from, std::size_t to) { return text.substr(from, to - from); };
  thread.chart = printable(between(chart + kChartMark.size(), name));
  thread.description = printable(between(name + kFieldMark.size(), number));
  thread.catalog_number = printable(between(number + kFieldMark.size(), end));
  position = end + kThreadEndMark.size();
  return true;
}

// The colours the block holds in full; the text adds names where it has them.
std::vector<PatternThread> read_zhs_threads(ByteCursor block) {
  const std::size_t colors = block.u8();
  std::vector<PatternThread> threads;
  threads.reserve(std::min(colors, block.remaining() / 3));
  for (std::size_t color = 0; color < colors && block.has(3); ++color) {
    const std::uint32_t red = block.u8();
    const std::uint32_t green = block.u8();
    const std::uint32_t blue = block.u8();
    PatternThread thread;
    thread.color = red << 16 | green << 8 | blue;
    threads.push_back(std::move(thread));
  }
  const std::size_t text_length = block.u16le();
  const std::string text = block.text(std::min(text_length, block.remaining()));
  std::size_t position = 0;
  for (PatternThread& thread : threads) {
    if (!next_thread_text(text, position, thread)) break;
  }
  return threads;
}

// The two data bytes interleave the bits of dx and dy: dx takes the even bits of the first byte
// and the odd bits of the second, dy the rest.
inline int interleaved_dx(std::uint8_t first, std::uint8_t second) {
  return static_cast<std::int8_t>((first & 0x55) | (second & 0xAA));
}
inline int interleaved_dy(std::uint8_t first, std::uint8_t second) {
  return static_cast<std::int8_t>((second & 0x55) | (first & 0xAA));
}

class ZhsStitchReader {
 public:
  explicit ZhsStitchReader(Pattern& pattern) : pattern_(pattern), pen_(pattern, YAxis::up) {}

  void read(ByteCursor cursor) {
    while (cursor.has(kZhsRecordSize)) {
      const std::size_t start = cursor.position();
      const std::uint8_t command = cursor.u8();
      const std::uint8_t first = cursor.u8();
      const std::uint8_t second = cursor.u8();
      switch (command) {
        case kZhsStitch:
        case kZhsJump:
          carried_dx_ += interleaved_dx(first, second);
          carried_dy_ += interleaved_dy(first, second);
          move(command == kZhsStitch ? STITCH : JUMP);
          break;
        case kCarriedMove:
          carried_dx_ += interleaved_dx(first, second);
          carried_dy_ += interleaved_dy(first, second);
          break;
        case kZhsColorChange:
          // Its data bytes are no move, and a move carried so far is dropped.
          carried_dx_ = carried_dy_ = 0;
          pen_.mark(COLOR_CHANGE);
          break;
        case kChecksum:
          break;
        case kZhsEnd:
          return;
        default:  // an unknown code: stop rather than guess
          pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor.size() - start};
          return;
      }
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  void move(int command) {
    pen_.move(carried_dx_, carried_dy_, command);
    carried_dx_ = carried_dy_ = 0;
  }

  Pattern& pattern_;
  RelativePen pen_;  // the file's y grows upward
  // A run of carrying records may be as long as the file, so its sum needs the pen's range.
  std::int64_t carried_dx_ = 0;
  std::int64_t carried_dy_ = 0;
};

}  // namespace

Pattern read_zhs(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  if (cursor.text(kZhsSignature.size()) != kZhsSignature)
    throw DesignReadError("not a ZHS file: no HSING11 signature");
  if (!cursor.has(kZhsHeaderSize - kZhsSignature.size()))
    throw DesignReadError("ZHS file is shorter than its header");
  cursor.seek(kStitchOffsetField);
  const std::size_t stitch_offset = cursor.u32le();
  const std::size_t thread_offset = cursor.u32le();
  if (stitch_offset < kZhsHeaderSize)
    throw DesignReadError("not a ZHS file: stitch data inside the header");
  if (stitch_offset > data.size()) throw DesignReadError("ZHS file ends before its stitch data");

  Pattern pattern;
  if (thread_offset >= kZhsHeaderSize)
    pattern.threadlist = read_zhs_threads(cursor.slice(thread_offset, data.size()));
  reserve_large(pattern.stitches, (data.size() - stitch_offset) / kZhsRecordSize + 1);
  ZhsStitchReader(pattern).read(cursor.slice(stitch_offset, data.size() - stitch_offset));
  pattern.end();
  return pattern;
}

}  // namespace embroidery
