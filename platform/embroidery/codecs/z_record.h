#pragma once
// The 3-byte "Z" record that DSZ, FXY, GT and NEW share: two magnitude bytes and a control byte
// whose bits 6 and 5 carry the signs and whose low five bits carry the command. The formats
// differ only in what precedes the records, in the order of the magnitudes (NEW stores |dx|
// first) and, for GT, in the unit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/embroidery/pattern.h"

namespace embroidery {

struct ZFileLayout {
  std::string_view format;  // upper case, for messages
  std::size_t data_offset;  // the records follow a header of this many bytes
  bool dst_header = false;  // that header is DST-style text (LA:, ST:, ...) and must parse as one
  bool x_first = false;     // |dx| is the first byte of a record, |dy| the second
  double unit = 1.0;        // tenths of a millimetre per file unit
};

// Reads the records to the end code or the end of the data, marking the pattern as damaged when
// the data ends before the end code or an unknown code stops the reading. Throws DesignReadError
// when the file ends before its first record, when a DST-style header is missing, or when the first
// record is no Z record.
Pattern read_z_file(std::span<const std::uint8_t> data, const ZFileLayout& layout);

}  // namespace embroidery
