/*
 * Encodes one DST record. Each axis's displacement is written as five balanced-ternary digits
 * whose "+" and "-" bits are spread over the three bytes, and the bit patterns of every allowed
 * value are precomputed at compile time in one table per axis. encode_dst_record ORs the x and y
 * patterns together, adds the sync bits and the flag for the record's kind; colour changes and the
 * end record are fixed bytes that carry no move.
 */
#include "platform/embroidery/codecs/dst_record.h"

#include <algorithm>
#include <cstddef>

namespace embroidery {
namespace {

constexpr std::uint8_t kSyncBits = 0x03;
constexpr std::uint8_t kColorChangeByte = 0xC3;
constexpr std::uint8_t kEndByte = 0xF3;

// Where one balanced-ternary digit of an axis lives: the byte and its "+" and "-" bits.
struct DigitPlace {
  int byte;
  int plus_bit;
  int minus_bit;
};

// Weights 81, 27, 9, 3, 1 with the thresholds that pick each digit.
constexpr std::array<int, 5> kWeights = {81, 27, 9, 3, 1};
// Each threshold is the sum of the lower weights (27+9+3+1 = 40), the most the remaining digits
// can reach; a remainder larger than that needs this digit.
constexpr std::array<int, 5> kThresholds = {40, 13, 4, 1, 0};
// X and Y use different bits of the same bytes, so their patterns never overlap and can be ORed
// into one record.
constexpr std::array<DigitPlace, 5> kXPlaces = {
    {{2, 2, 3}, {1, 2, 3}, {0, 2, 3}, {1, 0, 1}, {0, 0, 1}}};
constexpr std::array<DigitPlace, 5> kYPlaces = {
    {{2, 5, 4}, {1, 5, 4}, {0, 5, 4}, {1, 7, 6}, {0, 7, 6}}};

using RecordBytes = std::array<std::uint8_t, 3>;

constexpr RecordBytes axis_bits(int value, const std::array<DigitPlace, 5>& places) {
  RecordBytes bytes{};
  for (std::size_t digit = 0; digit < kWeights.size(); ++digit) {
    const DigitPlace& place = places[digit];
    // For 50: 50 > 40 takes +81, leaving -31; that is below -13, so -27 leaves -4; -4 is not below
    // -4; -3 and -1 then bring it to 0, giving 81-27-3-1.
    if (value > kThresholds[digit]) {
      bytes[static_cast<std::size_t>(place.byte)] |=
          static_cast<std::uint8_t>(1u << place.plus_bit);
      value -= kWeights[digit];
    } else if (value < -kThresholds[digit]) {
      bytes[static_cast<std::size_t>(place.byte)] |=
          static_cast<std::uint8_t>(1u << place.minus_bit);
      value += kWeights[digit];
    }
  }
  return bytes;
}

// The bits of every displacement -121...121 of one axis, computed once at compile time.
constexpr std::array<RecordBytes, 2 * kDstMaxDisplacement + 1> axis_table(
    const std::array<DigitPlace, 5>& places) {
  std::array<RecordBytes, 2 * kDstMaxDisplacement + 1> table{};
  for (int value = -kDstMaxDisplacement; value <= kDstMaxDisplacement; ++value) {
    table[static_cast<std::size_t>(value + kDstMaxDisplacement)] = axis_bits(value, places);
  }
  return table;
}
constexpr auto kXBits = axis_table(kXPlaces);
constexpr auto kYBits = axis_table(kYPlaces);

const RecordBytes& bits_of(const std::array<RecordBytes, 2 * kDstMaxDisplacement + 1>& table,
                           int value) {
  // Values outside the table are clamped, so a longer move comes out as the largest one in its
  // direction.
  const int index =
      std::clamp(value, -kDstMaxDisplacement, kDstMaxDisplacement) + kDstMaxDisplacement;
  return table[static_cast<std::size_t>(index)];
}

}  // namespace

std::array<std::uint8_t, 3> encode_dst_record(int dx, int dy, DstRecordKind kind) {
  switch (kind) {
    case DstRecordKind::ColorChange:
      return {0, 0, kColorChangeByte};
    case DstRecordKind::End:
      return {0, 0, kEndByte};
    default:
      break;
  }
  const RecordBytes& x_bits = bits_of(kXBits, dx);
  const RecordBytes& y_bits = bits_of(kYBits, dy);
  // Bits 0 and 1 of the third byte are set in every move record.
  RecordBytes bytes = {static_cast<std::uint8_t>(x_bits[0] | y_bits[0]),
                       static_cast<std::uint8_t>(x_bits[1] | y_bits[1]),
                       static_cast<std::uint8_t>(x_bits[2] | y_bits[2] | kSyncBits)};
  if (kind == DstRecordKind::Jump) bytes[2] |= kDstJumpBit;
  if (kind == DstRecordKind::SequinMode) bytes[2] |= kDstChangeBit;
  return bytes;
}

}  // namespace embroidery
