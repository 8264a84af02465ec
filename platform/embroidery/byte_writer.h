/*
 * ByteWriter owns a single vector. The append methods grow it at its end, and the patch methods
 * overwrite bytes at offsets below size() without ever growing it. take() moves the vector out, so
 * offsets remembered before that call no longer refer to the writer's bytes.
 */
#pragma once
// Appends little- and big-endian values to a growing byte buffer; writers patch lengths and
// offsets in place once they are known.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/embroidery/large_buffer.h"

namespace embroidery {

class ByteWriter {
 public:
  std::size_t size() const { return bytes_.size(); }
  // The live buffer: BulkByteWriter appends through this reference and leaves unwritten room at
  // its end until its finish().
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }
  void reserve(std::size_t count) { reserve_large(bytes_, count); }
  // Room for `most` bytes, of which `likely` are expected to be written.
  void reserve(std::size_t most, std::size_t likely) { reserve_large(bytes_, most, likely); }

  void u8(std::uint8_t value) { bytes_.push_back(value); }
  // Low byte first: 0x1234 is written 34 12, where u16be writes 12 34.
  void u16le(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  void u16be(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value >> 8));
    u8(static_cast<std::uint8_t>(value));
  }
  // Three bytes, low first; bits above 23 are dropped, so 0x01ABCDEF writes EF CD AB.
  void u24le(std::uint32_t value) {
    u16le(static_cast<std::uint16_t>(value));
    u8(static_cast<std::uint8_t>(value >> 16));
  }
  void u32le(std::uint32_t value) {
    u16le(static_cast<std::uint16_t>(value));
    u16le(static_cast<std::uint16_t>(value >> 16));
  }
  void u32be(std::uint32_t value) {
    u16be(static_cast<std::uint16_t>(value >> 16));
    u16be(static_cast<std::uint16_t>(value));
  }
  void f32le(float value);
  void fill(std::uint8_t value, std::size_t count) { bytes_.insert(bytes_.end(), count, value); }
  void append(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  // The characters as they stand, with no terminator and no length prefix.
  void text(std::string_view value) { bytes_.insert(bytes_.end(), value.begin(), value.end()); }

  // at() throws std::out_of_range for an offset at or past size().
  void patch_u8(std::size_t at, std::uint8_t value) { bytes_.at(at) = value; }
  void patch_u16le(std::size_t at, std::uint16_t value);
  void patch_u16be(std::size_t at, std::uint16_t value);
  void patch_u32le(std::size_t at, std::uint32_t value);
  void patch_u32be(std::size_t at, std::uint32_t value);

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace embroidery
