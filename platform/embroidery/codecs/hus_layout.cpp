#include "platform/embroidery/codecs/hus_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/embroidery/codecs/hus_decompressor.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery::hus {
namespace {

constexpr std::size_t kMagicOffset = 2;
constexpr std::size_t kRecordCountOffset = 0x04;
constexpr std::size_t kStreamOffsetsOffset = 0x14;
constexpr std::size_t kLabelOffset = 0x20;
constexpr std::size_t kLabelLength = 8;

constexpr std::uint8_t kHusStitch = 0x80;
constexpr std::uint8_t kHusJump = 0x81;
constexpr std::uint8_t kHusColorChange = 0x84;
constexpr std::uint8_t kHusTrim = 0x88;
constexpr std::uint8_t kHusEnd = 0x90;
// A record is one byte of each stream: command, dx, dy.
constexpr std::size_t kStreamCount = 3;

std::string hus_hex_byte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Printable ASCII up to the first NUL; anything else means the field holds no text.
std::string printable_label(std::span<const std::uint8_t> raw) {
  std::string label;
  for (const std::uint8_t byte : raw) {
    if (byte == 0) break;
    if (byte < 0x20 || byte > 0x7E) return {};
    label.push_back(static_cast<char>(byte));
  }
  return label;
}

std::span<const std::uint8_t> clipped(std::span<const std::uint8_t> data, std::size_t from,
                                      std::size_t to) {
  from = std::min(from, data.size());
  to = std::min(to, data.size());
  return data.subspan(from, to - from);
}

// The bytes of one stream, at most `wanted` and at most what the stream could expand to.
HusStream decompress(std::span<const std::uint8_t> stream, std::size_t wanted) {
  return decompress_hus_stream(stream, std::min(wanted, stream.size() * kHusMaxExpansion));
}

// Walks the decoded records up to the end record, handing the model's records to
// `sink(x, y, command)`: y negated (the file's y grows upward), the displacement of a colour
// change or trim applied as a jump before it. Returns the number of file records used, which is
// 0 when the first command is one no producer writes.
template <typename Sink>
std::size_t walk_records(const HusStream& commands, const HusStream& xs, const HusStream& ys,
                         std::size_t count, Sink&& sink) {
  // Summed in 64 bits: a stream as long as the input allows carries a position past 32.
  std::int64_t x = 0;
  std::int64_t y = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint8_t command = commands.bytes[index];
    const int dx = static_cast<std::int8_t>(xs.bytes[index]);
    const int dy = static_cast<std::int8_t>(ys.bytes[index]);
    int model_command = STITCH;
    switch (command) {
      case kHusStitch:
        break;
      case kHusJump:
        model_command = JUMP;
        break;
      case kHusColorChange:
      case kHusTrim:
        if (dx != 0 || dy != 0) {
          x += dx;
          y -= dy;
          sink(x, y, JUMP);
        }
        sink(x, y, command == kHusColorChange ? COLOR_CHANGE : TRIM);
        continue;
      default:
        return index;  // the end record, or an unknown code: stop rather than guess
    }
    x += dx;
    y -= dy;
    sink(x, y, model_command);
  }
  return count;
}

// What the file tells is missing when the walk stopped before the end record: the header counts
// the records with the end record, and streams that decompress to fewer were cut short.
std::optional<ReadDamage> missing_records(const Header& header, const HusStream& commands,
                                          std::size_t used, std::size_t count) {
  if (used < count) {
    if (commands.bytes[used] == kHusEnd) return std::nullopt;
    return ReadDamage{ReadDamage::Kind::kUnknownRecord, (count - used) * kStreamCount};
  }
  if (header.records > used + 1)
    return ReadDamage{ReadDamage::Kind::kRecordsMissing, header.records - 1 - used};
  return ReadDamage{ReadDamage::Kind::kNoEndRecord};
}

}  // namespace

Header read_header(ByteCursor& cursor, std::uint16_t magic, std::string_view format) {
  if (!cursor.has(kHeaderSize)) {
    throw DesignReadError(std::string(format) + " file is shorter than its 42-byte header");
  }
  cursor.seek(kMagicOffset);
  if (cursor.u16le() != magic) {
    throw DesignReadError("not a " + std::string(format) + " file: wrong magic bytes");
  }
  Header header;
  cursor.seek(kRecordCountOffset);
  header.records = cursor.u32le();
  header.colors = cursor.u32le();
  cursor.seek(kStreamOffsetsOffset);
  header.command_offset = cursor.u32le();
  header.x_offset = cursor.u32le();
  header.y_offset = cursor.u32le();
  cursor.seek(kLabelOffset);
  header.label = printable_label(cursor.bytes(kLabelLength));
  return header;
}

void check_layout(const Header& header, std::size_t colors_end, std::size_t file_size,
                  std::string_view format) {
  if (colors_end > file_size) {
    throw DesignReadError(std::string(format) + " file ends inside its colour data");
  }
  if (header.command_offset < colors_end || header.x_offset < header.command_offset ||
      header.y_offset < header.x_offset) {
    throw DesignReadError("not a " + std::string(format) +
                          " file: its stream offsets overlap the header or each other");
  }
}

void read_records(std::span<const std::uint8_t> data, const Header& header, std::string_view format,
                  Pattern& pattern) {
  // Each stream is decoded no further than the one before it reached: records need all three.
  const HusStream commands =
      decompress(clipped(data, header.command_offset, header.x_offset), header.records);
  const HusStream xs =
      decompress(clipped(data, header.x_offset, header.y_offset), commands.bytes.size());
  const HusStream ys = decompress(clipped(data, header.y_offset, data.size()), xs.bytes.size());
  const std::size_t count = ys.bytes.size();
  if (count == 0 && header.records > 0) {
    std::string problem = std::string(format) + " file holds no readable stitch record";
    for (const HusStream* stream : {&commands, &xs, &ys}) {
      if (!stream->fault.empty()) {
        problem += ": " + stream->fault;
        break;
      }
    }
    throw DesignReadError(problem);
  }

  std::size_t records = 0;
  const std::size_t used = walk_records(commands, xs, ys, count,
                                        [&records](std::int64_t, std::int64_t, int) { ++records; });
  if (used == 0 && count > 0 && commands.bytes[0] != kHusEnd) {
    throw DesignReadError("not a " + std::string(format) + " file: unknown first command " +
                          hus_hex_byte(commands.bytes[0]));
  }
  StitchList& stitches = pattern.stitches;
  reserve_large(stitches, stitches.size() + records + 1);  // and the END that closes the pattern
  walk_records(commands, xs, ys, count, [&stitches](std::int64_t x, std::int64_t y, int command) {
    stitches.push_back({static_cast<double>(x), static_cast<double>(y), command});
  });
  pattern.damage = missing_records(header, commands, used, count);
  pattern.end();
}

}  // namespace embroidery::hus
