#pragma once
// The 512-byte text header of a DST file: read by label (producers disagree on widths, padding
// and terminators), written with the fixed field widths machines expect.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

inline constexpr std::size_t kDstHeaderSize = 512;

struct DstHeader {
  std::map<std::string, std::string>
      fields;                          // label -> value text, spaces trimmed ("ST" -> "1234")
  std::string name;                    // LA, up to a NUL
  std::vector<PatternThread> threads;  // one per TC line, in sewing order
  int known_labels = 0;                // how many of the standard labels were found
};

// Reads the header text at the cursor up to the 0x1A that ends it (or the cursor's end).
DstHeader parse_dst_header(ByteCursor header);

struct DstHeaderValues {
  std::string name;
  std::size_t record_count = 0;  // including the end record
  std::size_t color_changes = 0;
  int max_x = 0;  // extents and end point in the file's axes (y up), from the start point
  int min_x = 0;
  int max_y = 0;
  int min_y = 0;
  int end_x = 0;
  int end_y = 0;
  std::vector<PatternThread> threads;  // written as TC lines when every one has a colour
};

// Exactly kDstHeaderSize bytes. Values too wide for their field are clamped; TC lines are left
// out (first their names, then entirely) when they would not fit.
std::vector<std::uint8_t> build_dst_header(const DstHeaderValues& values);

}  // namespace embroidery
