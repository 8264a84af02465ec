#pragma once
// Bounds-checked reading of a file held in memory. A read past the end sets a sticky error and
// returns zero, so a parser can read a whole record and check `ok()` once afterwards.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace embroidery {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return data_.size() - position_; }
  bool has(std::size_t count) const { return count <= remaining(); }
  bool at_end() const { return position_ >= data_.size(); }
  bool ok() const { return ok_; }

  // Moving outside the data fails the cursor and leaves it at the end.
  void seek(std::size_t offset);
  void skip(std::size_t count);

  // The byte `ahead` places on, or 0 when there is none (does not fail the cursor).
  std::uint8_t peek(std::size_t ahead = 0) const {
    return ahead < remaining() ? data_[position_ + ahead] : 0;
  }

  // Inline: every reader calls this once or more per stitch.
  std::uint8_t u8() {
    if (!take(1)) return 0;
    return data_[position_++];
  }
  std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
  std::uint16_t u16le();
  std::uint16_t u16be();
  std::int16_t s16le() { return static_cast<std::int16_t>(u16le()); }
  std::int16_t s16be() { return static_cast<std::int16_t>(u16be()); }
  std::uint32_t u24le();
  std::uint32_t u32le();
  std::uint32_t u32be();
  std::int32_t s32le() { return static_cast<std::int32_t>(u32le()); }
  std::int32_t s32be() { return static_cast<std::int32_t>(u32be()); }
  float f32le();

  // The next `count` bytes; empty (and the cursor failed) when fewer remain.
  std::span<const std::uint8_t> bytes(std::size_t count);
  std::string text(std::size_t count);

  // A cursor over `length` bytes from `offset`, clipped to the data.
  ByteCursor slice(std::size_t offset, std::size_t length) const;

 private:
  bool take(std::size_t count) {
    if (count <= remaining()) return true;
    fail();
    return false;
  }
  void fail();

  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace embroidery
