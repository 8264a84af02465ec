#pragma once
// The 3-byte DST stitch record: a displacement in balanced ternary spread over the three bytes,
// and the record kind in the top bits of the third byte. Displacements here are in the file's
// axes (y up); the reader and writer negate y for the model.

#include <array>
#include <cstddef>
#include <cstdint>

namespace embroidery {

// Largest |dx| or |dy| one record holds: 1 + 3 + 9 + 27 + 81.
inline constexpr std::size_t kDstRecordSize = 3;
inline constexpr int kDstMaxDisplacement = 121;

enum class DstRecordKind { Stitch, Jump, ColorChange, SequinMode, End };

struct DstRecord {
  int dx = 0;
  int dy = 0;  // y up
  DstRecordKind kind = DstRecordKind::Stitch;
};

inline constexpr std::uint8_t kDstJumpBit = 0x80;
inline constexpr std::uint8_t kDstChangeBit = 0x40;

namespace dst_record_detail {

inline constexpr std::uint8_t kBothY81Bits = 0x30;  // +81 and -81 together: the end marker

constexpr int bit(std::uint8_t byte, int position) {
  return (byte >> position) & 1;
}

// Bytes 0 and 1 hold the same layout, byte 1 at three times the weight: x ±1 in bits 0/1,
// x ±9 in bits 2/3, y ±9 in bits 5/4, y ±1 in bits 7/6. Looked up per byte: reading is one
// table access per axis and byte instead of eight bit tests.
constexpr std::array<std::int8_t, 256> low_byte_table(bool y_axis) {
  std::array<std::int8_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    const int sum = y_axis ? bit(byte, 7) - bit(byte, 6) + 9 * (bit(byte, 5) - bit(byte, 4))
                           : bit(byte, 0) - bit(byte, 1) + 9 * (bit(byte, 2) - bit(byte, 3));
    table[static_cast<std::size_t>(value)] = static_cast<std::int8_t>(sum);
  }
  return table;
}
inline constexpr std::array<std::int8_t, 256> kXOfLowByte = low_byte_table(false);
inline constexpr std::array<std::int8_t, 256> kYOfLowByte = low_byte_table(true);

}  // namespace dst_record_detail

// Classifies by bits 7 and 6 of the third byte only: real files always set its two low
// "synchronisation" bits, but a file that does not is still readable. Inline: it runs once per
// record of every DST-coded stream, and the call cost more than the decoding.
inline DstRecord decode_dst_record(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2) {
  using namespace dst_record_detail;
  DstRecord record;
  const bool jump = (byte2 & kDstJumpBit) != 0;
  const bool change = (byte2 & kDstChangeBit) != 0;
  if (jump && change) {
    record.kind =
        (byte2 & kBothY81Bits) == kBothY81Bits ? DstRecordKind::End : DstRecordKind::ColorChange;
    if (record.kind == DstRecordKind::End) return record;
  } else if (change) {
    record.kind = DstRecordKind::SequinMode;
  } else if (jump) {
    record.kind = DstRecordKind::Jump;
  }
  record.dx = kXOfLowByte[byte0] + 3 * kXOfLowByte[byte1] + 81 * (bit(byte2, 2) - bit(byte2, 3));
  record.dy = kYOfLowByte[byte0] + 3 * kYOfLowByte[byte1] + 81 * (bit(byte2, 5) - bit(byte2, 4));
  return record;
}

namespace dst_record_detail {

inline constexpr std::uint32_t kSyncBits = 0x03;
inline constexpr std::uint32_t kColorChangeByte = 0xC3;
inline constexpr std::uint32_t kEndByte = 0xF3;

// Where one balanced-ternary digit of an axis lives: the byte and its "+" and "-" bits.
struct DigitPlace {
  int byte;
  int plus_bit;
  int minus_bit;
};

// Weights 81, 27, 9, 3, 1 with the thresholds that pick each digit.
inline constexpr std::array<int, 5> kWeights = {81, 27, 9, 3, 1};
inline constexpr std::array<int, 5> kThresholds = {40, 13, 4, 1, 0};
inline constexpr std::array<DigitPlace, 5> kXPlaces = {
    {{2, 2, 3}, {1, 2, 3}, {0, 2, 3}, {1, 0, 1}, {0, 0, 1}}};
inline constexpr std::array<DigitPlace, 5> kYPlaces = {
    {{2, 5, 4}, {1, 5, 4}, {0, 5, 4}, {1, 7, 6}, {0, 7, 6}}};

// The three bytes of one axis's value, the first byte lowest.
constexpr std::uint32_t axis_bits(int value, const std::array<DigitPlace, 5>& places) {
  std::uint32_t bits = 0;
  for (std::size_t digit = 0; digit < kWeights.size(); ++digit) {
    const DigitPlace& place = places[digit];
    if (value > kThresholds[digit]) {
      bits |= 1u << (8 * place.byte + place.plus_bit);
      value -= kWeights[digit];
    } else if (value < -kThresholds[digit]) {
      bits |= 1u << (8 * place.byte + place.minus_bit);
      value += kWeights[digit];
    }
  }
  return bits;
}

using AxisTable = std::array<std::uint32_t, 2 * kDstMaxDisplacement + 1>;

// The bits of every displacement -121...121 of one axis, computed once at compile time.
constexpr AxisTable axis_table(const std::array<DigitPlace, 5>& places) {
  AxisTable table{};
  for (int value = -kDstMaxDisplacement; value <= kDstMaxDisplacement; ++value) {
    table[static_cast<std::size_t>(value + kDstMaxDisplacement)] = axis_bits(value, places);
  }
  return table;
}
inline constexpr AxisTable kXBits = axis_table(kXPlaces);
inline constexpr AxisTable kYBits = axis_table(kYPlaces);

inline std::uint32_t bits_of(const AxisTable& table, int value) {
  const int index = (value < -kDstMaxDisplacement  ? -kDstMaxDisplacement
                     : value > kDstMaxDisplacement ? kDstMaxDisplacement
                                                   : value) +
                    kDstMaxDisplacement;
  return table[static_cast<std::size_t>(index)];
}

}  // namespace dst_record_detail

// The record's three bytes packed into one word, the first byte lowest: writers store it at once.
// dx and dy must lie within ±kDstMaxDisplacement. ColorChange and End carry no displacement
// and are written as `00 00 C3` and `00 00 F3`. Inline: the writers call it once per record.
inline std::uint32_t encode_dst_record_word(int dx, int dy, DstRecordKind kind) {
  using namespace dst_record_detail;
  switch (kind) {
    case DstRecordKind::ColorChange:
      return kColorChangeByte << 16;
    case DstRecordKind::End:
      return kEndByte << 16;
    case DstRecordKind::Jump:
      return bits_of(kXBits, dx) | bits_of(kYBits, dy) | (kSyncBits | kDstJumpBit) << 16;
    case DstRecordKind::SequinMode:
      return bits_of(kXBits, dx) | bits_of(kYBits, dy) | (kSyncBits | kDstChangeBit) << 16;
    case DstRecordKind::Stitch:
      break;
  }
  return bits_of(kXBits, dx) | bits_of(kYBits, dy) | kSyncBits << 16;
}

inline std::array<std::uint8_t, 3> encode_dst_record(int dx, int dy, DstRecordKind kind) {
  const std::uint32_t word = encode_dst_record_word(dx, dy, kind);
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
          static_cast<std::uint8_t>(word >> 16)};
}

}  // namespace embroidery
