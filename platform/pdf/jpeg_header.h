#pragma once
// Reads the frame header of a JPEG file, walking its marker segments the way libharu does when
// it embeds the file, so a file we accept is one libharu will embed.

#include <cstdint>
#include <span>

namespace pdf {

struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;  // 1, 3 or 4
};

// Throws PdfError when the bytes are not a JPEG file a PDF can carry as it is: no start-of-image
// marker, a segment running past the end, no frame header, or a frame that is not 8-bit grey,
// RGB or CMYK with a non-zero size.
JpegHeader read_jpeg_header(std::span<const std::uint8_t> bytes);

// Whether the bytes begin with the JPEG start-of-image marker.
bool looks_like_jpeg(std::span<const std::uint8_t> bytes);

}  // namespace pdf
