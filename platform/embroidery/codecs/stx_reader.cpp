#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/exp_stream.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// Data Stitch STX: "STX" and a version, the offsets of a colour table, of a colour sequence and
// of the stitch data, then EXP records to the end of the file.
constexpr std::string_view kStxSignature = "STX";
constexpr std::size_t kTableSizeOffset = 8;
constexpr std::size_t kStxHeaderSize = 0x18;
constexpr std::size_t kTableEntryBytes = 3;
constexpr int kMaxChannel = 63;  // channels are 6-bit

struct StxHeader {
  std::size_t table_size = 0;
  std::size_t table_offset = 0;
  std::size_t sequence_offset = 0;
  std::size_t stitch_offset = 0;
};

StxHeader read_stx_header(ByteCursor& file) {
  if (file.text(kStxSignature.size()) != kStxSignature) {
    throw DesignReadError("not an STX file: it does not start with 'STX'");
  }
  file.seek(kTableSizeOffset);
  StxHeader header;
  header.table_size = file.u32le();
  header.table_offset = file.u32le();
  header.sequence_offset = file.u32le();
  header.stitch_offset = file.u32le();
  if (!file.ok()) throw DesignReadError("STX file too short for its header");
  if (header.stitch_offset < kStxHeaderSize || header.stitch_offset >= file.size()) {
    throw DesignReadError("STX file has no stitch data at its stitch offset");
  }
  return header;
}

std::uint32_t eight_bit(std::uint8_t channel) {
  const unsigned value = std::min<unsigned>(channel, kMaxChannel);
  return (value * 255 + kMaxChannel / 2) / kMaxChannel;
}

// Block b has the table entry that entry b of the colour sequence (big-endian u16 values, up to
// the stitch data) names. Producers that do not know the design's colours write a fixed dummy
// table there; it is still what the file says.
std::vector<PatternThread> read_stx_threads(const ByteCursor& file, const StxHeader& header,
                                        std::size_t blocks) {
  ByteCursor table = file.slice(header.table_offset, header.table_size);
  const std::size_t entries = table.size() / kTableEntryBytes;
  const std::size_t sequence_length = header.sequence_offset < header.stitch_offset
                                          ? header.stitch_offset - header.sequence_offset
                                          : 0;
  ByteCursor sequence = file.slice(header.sequence_offset, sequence_length);
  std::vector<PatternThread> threads;
  if (entries == 0) return threads;
  while (threads.size() < blocks && sequence.has(2)) {
    const std::size_t index = sequence.u16be();
    PatternThread thread;
    if (index < entries) {
      table.seek(index * kTableEntryBytes);
      const std::uint32_t red = eight_bit(table.u8());
      const std::uint32_t green = eight_bit(table.u8());
      const std::uint32_t blue = eight_bit(table.u8());
      thread.color = red << 16 | green << 8 | blue;
    }
    threads.push_back(std::move(thread));
  }
  return threads;
}

}  // namespace

Pattern read_stx(std::span<const std::uint8_t> data) {
  ByteCursor file(data);
  const StxHeader header = read_stx_header(file);
  Pattern pattern;
  const ByteCursor stream = file.slice(header.stitch_offset, file.size() - header.stitch_offset);
  reserve_large(pattern.stitches, stream.size() / 2 + 1);
  // STX files have no end record; `80 02` is a stitch in them.
  const auto unknown = read_exp_stream(stream, ExpStreamCodes{.code_02 = STITCH}, pattern);
  if (unknown && pattern.stitches.empty()) {
    throw DesignReadError("STX stitch data starts with an unknown command");
  }
  pattern.end();
  pattern.threadlist = read_stx_threads(file, header, count_color_changes(pattern) + 1);
  return pattern;
}

}  // namespace embroidery
