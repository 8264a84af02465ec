#pragma once
// The editing-software part of a PES file, read only for what machines lack: the design's texts
// and the full thread records with the colour log that ties them to colour blocks. Any layout
// this reader does not know ends the reading with what was found so far; the stitches always
// come from the PEC block.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery {

// Where a PES file keeps the offset of its PEC block (u32).
inline constexpr std::size_t kPesPecOffsetField = 8;
// The design's texts, in the order of the header's string fields.
inline constexpr std::array<const char*, 5> kPesTextNames = {"name", "category", "author",
                                                            "keywords", "comments"};

struct PesHeader {
  int version = 0;  // the four digits after "#PES" as a number: 1, 20, 30, ... 60, ... 111
  std::map<std::string, std::string> texts;  // non-empty "name", "category", "author", ...
  std::vector<PatternThread> threads;        // the thread list, in file order (v5 and later)
  bool threads_read = false;
  // The colour of every colour-log entry of every stitch object, in order; complete only when
  // `objects_read` is set. v5 and later: 0-based thread-list indices.
  std::vector<std::uint16_t> color_log;
  bool objects_read = false;
};

PesHeader read_pes_header(std::span<const std::uint8_t> data);

}  // namespace embroidery
