#pragma once
// Appends the many small values of a stitch stream to a ByteWriter with one room check per record
// instead of a capacity check per byte: on designs of a million stitches the per-byte checks of
// ByteWriter::u8 were the largest cost of the PES and PEC writers.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/embroidery/byte_writer.h"

namespace embroidery {

// Up to four bytes gathered in a register, so that a stitch's bytes reach the output in one store.
class PackedBytes {
 public:
  static constexpr std::size_t kCapacity = 4;

  void u8(std::uint8_t byte) {
    value_ |= std::uint32_t{byte} << (8 * count_);
    ++count_;
  }
  void u16le(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  std::uint32_t value() const { return value_; }  // the first byte lowest
  std::size_t count() const { return count_; }

 private:
  std::uint32_t value_ = 0;
  std::size_t count_ = 0;
};

class BulkByteWriter {
 public:
  explicit BulkByteWriter(ByteWriter& out) : bytes_(out.bytes()), used_(bytes_.size()) {}
  BulkByteWriter(const BulkByteWriter&) = delete;
  BulkByteWriter& operator=(const BulkByteWriter&) = delete;

  // Makes sure the next `count` bytes fit; every record calls this with its longest form.
  void room(std::size_t count) {
    if (used_ + count <= window_.size()) return;
    bytes_.resize(used_ + std::max(count, kGrowth));
    window_ = std::span(bytes_);
  }

  void u8(std::uint8_t value) { window_[used_++] = value; }
  // Needs room for PackedBytes::kCapacity bytes however few it holds: all four are stored.
  void put(const PackedBytes& bytes) { put(bytes.value(), bytes.count()); }
  // The first `count` bytes of `word`, the lowest first; needs room for all four, as put does.
  void put(std::uint32_t word, std::size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&window_[used_], &word, sizeof word);
    } else {
      for (std::size_t index = 0; index < sizeof word; ++index) {
        window_[used_ + index] = static_cast<std::uint8_t>(word >> (8 * index));
      }
    }
    used_ += count;
  }
  void u16le(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  void patch_u16le(std::size_t at, std::uint16_t value) {
    window_[at] = static_cast<std::uint8_t>(value);
    window_[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  std::size_t size() const { return used_; }

  // Gives back the room not written. Call it after the last value: until then the ByteWriter
  // ends in unwritten room and must not be used directly.
  void finish() {
    bytes_.resize(used_);
    window_ = std::span(bytes_);
  }

 private:
  // Room is made in steps this large, so the zeroing that resizing does stays in the cache
  // before the bytes overwrite it.
  static constexpr std::size_t kGrowth = 64 * 1024;

  std::vector<std::uint8_t>& bytes_;
  std::span<std::uint8_t> window_{bytes_};
  std::size_t used_;
};

}  // namespace embroidery
