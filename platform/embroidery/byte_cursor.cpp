/*
 * Reads little- and big-endian integers, floats and byte runs from a span, checking each read
 * against the bytes remaining through take().
 */
#include "platform/embroidery/byte_cursor.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace embroidery {

void ByteCursor::fail() {
  // Moving to the end makes remaining() zero, so every later read fails as well and returns zero.
  ok_ = false;
  position_ = data_.size();
}

void ByteCursor::seek(std::size_t offset) {
  // An offset equal to the size is allowed and leaves the cursor at the end.
  if (offset > data_.size()) {
    fail();
    return;
  }
  position_ = offset;
}

void ByteCursor::skip(std::size_t count) {
  if (take(count)) position_ += count;
}

std::uint16_t ByteCursor::u16le() {
  if (!take(2)) return 0;
  // The first byte is the low one: bytes 0x34, 0x12 give 0x1234.
  const std::uint16_t value = static_cast<std::uint16_t>(data_[position_] | data_[position_ + 1] << 8);
  position_ += 2;
  return value;
}

std::uint16_t ByteCursor::u16be() {
  if (!take(2)) return 0;
  const std::uint16_t value = static_cast<std::uint16_t>(data_[position_] << 8 | data_[position_ + 1]);
  position_ += 2;
  return value;
}

std::uint32_t ByteCursor::u24le() {
  if (!take(3)) return 0;
  const std::uint32_t value = std::uint32_t{data_[position_]} |
                              std::uint32_t{data_[position_ + 1]} << 8 |
                              std::uint32_t{data_[position_ + 2]} << 16;
  position_ += 3;
  return value;
}

std::uint32_t ByteCursor::u32le() {
  if (!take(4)) return 0;
  std::uint32_t value = 0;
  // Starts from the last byte, so that byte ends up highest.
  for (int index = 3; index >= 0; --index) value = value << 8 | data_[position_ + index];
  position_ += 4;
  return value;
}

std::uint32_t ByteCursor::u32be() {
  if (!take(4)) return 0;
  std::uint32_t value = 0;
  for (int index = 0; index < 4; ++index) value = value << 8 | data_[position_ + index];
  position_ += 4;
  return value;
}

// Reinterprets the bits, so a failed read gives 0.0f.
float ByteCursor::f32le() { return std::bit_cast<float>(u32le()); }

std::span<const std::uint8_t> ByteCursor::bytes(std::size_t count) {
  if (!take(count)) return {};
  const auto result = data_.subspan(position_, count);
  position_ += count;
  return result;
}

std::string ByteCursor::text(std::size_t count) {
  const auto raw = bytes(count);
  return std::string(raw.begin(), raw.end());
}

ByteCursor ByteCursor::slice(std::size_t offset, std::size_t length) const {
  // Both bounds are clipped: of 10 bytes, slice(8, 5) covers 2 and slice(12, 1) none; the new
  // cursor starts at 0 with its own error state.
  const std::size_t start = std::min(offset, data_.size());
  const std::size_t clipped = std::min(length, data_.size() - start);
  return ByteCursor(data_.subspan(start, clipped));
}

}  // namespace embroidery
