#pragma once
// What a document needs to embed an image: either the JPEG file as it is, or raw 8-bit pixels
// with an optional alpha plane that becomes a soft mask. Immutable once made, so any number of
// documents on any threads may read one at the same time.

#include <cstdint>
#include <vector>

namespace pdf {

enum class ImageEncoding { jpeg, raw };

struct ImageSource {
  ImageEncoding encoding = ImageEncoding::jpeg;
  int width = 0;
  int height = 0;
  int components = 3;               // 1 grey, 3 RGB (4 CMYK for a JPEG)
  std::vector<std::uint8_t> bytes;  // the JPEG file, or raw pixel rows without padding
  std::vector<std::uint8_t> alpha;  // raw only: one byte per pixel; empty when fully opaque
};

}  // namespace pdf
