#pragma once
// The 3-byte DST stitch record: a displacement in balanced ternary spread over the three bytes,
// and the record kind in the top bits of the third byte. Displacements here are in the file's
// axes (y up); the reader and writer negate y for the model.

#include <array>
#include <cstdint>

namespace embroidery {

// Largest |dx| or |dy| one record holds: 1 + 3 + 9 + 27 + 81.
inline constexpr int kDstMaxDisplacement = 121;

enum class DstRecordKind { Stitch, Jump, ColorChange, SequinMode, End };

struct DstRecord {
  int dx = 0;
  int dy = 0;  // y up
  DstRecordKind kind = DstRecordKind::Stitch;
};

// Classifies by bits 7 and 6 of the third byte only: real files always set its two low
// "synchronisation" bits, but a file that does not is still readable.
DstRecord decode_dst_record(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2);

// dx and dy must lie within ±kDstMaxDisplacement. ColorChange and End carry no displacement
// and are written as `00 00 C3` and `00 00 F3`.
std::array<std::uint8_t, 3> encode_dst_record(int dx, int dy, DstRecordKind kind);

}  // namespace embroidery
