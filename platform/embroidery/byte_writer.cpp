/*
 * Out-of-line ByteWriter members: the float writer and the patchers. Patches go through
 * vector::at, so an offset not yet written throws std::out_of_range and never grows the buffer.
 */
#include "platform/embroidery/byte_writer.h"

#include <bit>

namespace embroidery {

// The IEEE bit pattern goes out unchanged, low byte first: 1.0f is 0x3F800000, written 00 00 80
// 3F.
void ByteWriter::f32le(float value) { u32le(std::bit_cast<std::uint32_t>(value)); }

void ByteWriter::patch_u16le(std::size_t at, std::uint16_t value) {
  bytes_.at(at) = static_cast<std::uint8_t>(value);
  bytes_.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void ByteWriter::patch_u16be(std::size_t at, std::uint16_t value) {
  bytes_.at(at) = static_cast<std::uint8_t>(value >> 8);
  bytes_.at(at + 1) = static_cast<std::uint8_t>(value);
}

void ByteWriter::patch_u32le(std::size_t at, std::uint32_t value) {
  patch_u16le(at, static_cast<std::uint16_t>(value));
  patch_u16le(at + 2, static_cast<std::uint16_t>(value >> 16));
}

void ByteWriter::patch_u32be(std::size_t at, std::uint32_t value) {
  patch_u16be(at, static_cast<std::uint16_t>(value >> 16));
  patch_u16be(at + 2, static_cast<std::uint16_t>(value));
}

}  // namespace embroidery
