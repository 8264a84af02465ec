/*
 * Walks the marker segments after SOI, using each segment's big-endian length to hop to the next
 * one, and notes a JFIF APP0 along the way. It stops at the first SOF0 or SOF2 it meets. It throws
 * on a missing SOI, on a byte where a marker should be, on a segment that runs past the data, and
 * on a stream that has no frame header.
 */
#pragma once
// Reads the frame header of a JPEG byte stream for tests: whether it is baseline or progressive,
// its size and each component's sampling factors, straight from the markers.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace image::testing {

struct JpegFrame {
  bool baseline = false;     // SOF0
  bool progressive = false;  // SOF2
  int width = 0;
  int height = 0;
  struct Sampling {
    int horizontal = 0;
    int vertical = 0;
  };
  std::vector<Sampling> components;
  bool has_jfif = false;
};

inline JpegFrame read_jpeg_frame(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) throw std::runtime_error("no SOI");
  JpegFrame frame;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (bytes[at] != 0xFF) throw std::runtime_error("marker expected");
    const std::uint8_t marker = bytes[at + 1];
    // The length counts its own two bytes, so the body ends at body + length - 2. For example, an
    // APP0 at offset 2 with length 16 has its body at 6, and the next marker is at 20.
    const std::size_t length = std::size_t{bytes[at + 2]} << 8 | bytes[at + 3];
    const std::size_t body = at + 4;
    if (body + length - 2 > bytes.size()) throw std::runtime_error("segment past the end");
    if (marker == 0xE0 && length >= 7 && bytes[body] == 'J' && bytes[body + 1] == 'F') {
      frame.has_jfif = true;
    }
    if (marker == 0xC0 || marker == 0xC2) {
      frame.baseline = marker == 0xC0;
      frame.progressive = marker == 0xC2;
      // The SOF body holds the precision, then height, width and component count, then three bytes
      // per component. The middle byte of each component packs the horizontal factor in the high
      // nibble and the vertical factor in the low nibble.
      frame.height = bytes[body + 1] << 8 | bytes[body + 2];
      frame.width = bytes[body + 3] << 8 | bytes[body + 4];
      const int count = bytes[body + 5];
      for (int component = 0; component < count; ++component) {
        const std::uint8_t factors = bytes[body + 6 + 3 * component + 1];
        frame.components.push_back({factors >> 4, factors & 0x0F});
      }
      return frame;
    }
    at = body + length - 2;
  }
  throw std::runtime_error("no frame header");
}

}  // namespace image::testing
