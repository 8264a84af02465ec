#include "platform/embroidery/codecs/dst_record.h"

namespace embroidery {
namespace {

constexpr std::uint8_t kSyncBits = 0x03;
constexpr std::uint8_t kJumpBit = 0x80;
constexpr std::uint8_t kChangeBit = 0x40;
constexpr std::uint8_t kBothY81Bits = 0x30;  // +81 and -81 together: the end marker
constexpr std::uint8_t kColorChangeByte = 0xC3;
constexpr std::uint8_t kEndByte = 0xF3;

int bit(std::uint8_t byte, int position) { return (byte >> position) & 1; }

// Bytes 0 and 1 hold the same layout, byte 1 at three times the weight: x ±1 in bits 0/1,
// x ±9 in bits 2/3, y ±9 in bits 5/4, y ±1 in bits 7/6.
int x_of_low_byte(std::uint8_t byte) {
  return bit(byte, 0) - bit(byte, 1) + 9 * (bit(byte, 2) - bit(byte, 3));
}
int y_of_low_byte(std::uint8_t byte) {
  return bit(byte, 7) - bit(byte, 6) + 9 * (bit(byte, 5) - bit(byte, 4));
}

// Where one balanced-ternary digit of an axis lives: the byte and its "+" and "-" bits.
struct DigitPlace {
  int byte;
  int plus_bit;
  int minus_bit;
};

// Weights 81, 27, 9, 3, 1 with the thresholds that pick each digit.
constexpr std::array<int, 5> kWeights = {81, 27, 9, 3, 1};
constexpr std::array<int, 5> kThresholds = {40, 13, 4, 1, 0};
constexpr std::array<DigitPlace, 5> kXPlaces = {{{2, 2, 3}, {1, 2, 3}, {0, 2, 3}, {1, 0, 1}, {0, 0, 1}}};
constexpr std::array<DigitPlace, 5> kYPlaces = {{{2, 5, 4}, {1, 5, 4}, {0, 5, 4}, {1, 7, 6}, {0, 7, 6}}};

void encode_axis(int value, const std::array<DigitPlace, 5>& places, std::array<std::uint8_t, 3>& bytes) {
  for (std::size_t digit = 0; digit < kWeights.size(); ++digit) {
    const DigitPlace& place = places[digit];
    if (value > kThresholds[digit]) {
      bytes[place.byte] |= static_cast<std::uint8_t>(1u << place.plus_bit);
      value -= kWeights[digit];
    } else if (value < -kThresholds[digit]) {
      bytes[place.byte] |= static_cast<std::uint8_t>(1u << place.minus_bit);
      value += kWeights[digit];
    }
  }
}

}  // namespace

DstRecord decode_dst_record(std::uint8_t byte0, std::uint8_t byte1, std::uint8_t byte2) {
  DstRecord record;
  const bool jump = (byte2 & kJumpBit) != 0;
  const bool change = (byte2 & kChangeBit) != 0;
  if (jump && change) {
    record.kind = (byte2 & kBothY81Bits) == kBothY81Bits ? DstRecordKind::End : DstRecordKind::ColorChange;
    if (record.kind == DstRecordKind::End) return record;
  } else if (change) {
    record.kind = DstRecordKind::SequinMode;
  } else if (jump) {
    record.kind = DstRecordKind::Jump;
  }
  record.dx = x_of_low_byte(byte0) + 3 * x_of_low_byte(byte1) + 81 * (bit(byte2, 2) - bit(byte2, 3));
  record.dy = y_of_low_byte(byte0) + 3 * y_of_low_byte(byte1) + 81 * (bit(byte2, 5) - bit(byte2, 4));
  return record;
}

std::array<std::uint8_t, 3> encode_dst_record(int dx, int dy, DstRecordKind kind) {
  switch (kind) {
    case DstRecordKind::ColorChange:
      return {0, 0, kColorChangeByte};
    case DstRecordKind::End:
      return {0, 0, kEndByte};
    default:
      break;
  }
  std::array<std::uint8_t, 3> bytes = {0, 0, kSyncBits};
  encode_axis(dx, kXPlaces, bytes);
  encode_axis(dy, kYPlaces, bytes);
  if (kind == DstRecordKind::Jump) bytes[2] |= kJumpBit;
  if (kind == DstRecordKind::SequinMode) bytes[2] |= kChangeBit;
  return bytes;
}

}  // namespace embroidery
