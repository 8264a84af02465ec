#pragma once
// What HUS and VIP files share: a 42-byte little-endian header (record and colour counts, extents,
// the offsets of three compressed streams) and the stitch records those streams hold once
// decompressed: a command byte, an s8 dx and an s8 dy (y up) per record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/pattern.h"

namespace embroidery::hus {

inline constexpr std::size_t kHeaderSize = 0x2A;
// Bytes 2-3 of the file tell the two formats apart (bytes 0-1 differ between producers).
inline constexpr std::uint16_t kHusMagic = 0x00C8;
inline constexpr std::uint16_t kVipMagic = 0x0190;

struct Header {
  std::uint32_t records = 0;  // records in each stream, the end record included
  std::uint32_t colors = 0;
  std::size_t command_offset = 0;
  std::size_t x_offset = 0;
  std::size_t y_offset = 0;
  std::string label;  // printable text some producers put in the header; often empty
};

// Reads the header after checking the magic; `format` names the format in messages. Throws
// DesignReadError for a file that is too short or has another magic.
Header read_header(ByteCursor& cursor, std::uint16_t magic, std::string_view format);

// The format's colour data, which ends at `colors_end`, lies within the file, and the streams
// follow it in the order commands, dx, dy (a truncated file may cut them). Throws DesignReadError
// otherwise: the header is not what it claims, and its colour count must not be believed.
void check_layout(const Header& header, std::size_t colors_end, std::size_t file_size,
                  std::string_view format);

// Decompresses the three streams and appends the records to the pattern, ending it. A stream
// cut short (a truncated file) gives the records all three still hold, and the pattern is marked
// as damaged.
void read_records(std::span<const std::uint8_t> data, const Header& header, std::string_view format,
                  Pattern& pattern);

}  // namespace embroidery::hus
