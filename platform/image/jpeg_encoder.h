#pragma once
// JPEG encoding through libjpeg(-turbo)'s classic API, entirely in memory. The colour channels of
// an RGBA image are encoded; alpha is ignored, so flatten an image with transparency first.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/raster/rgba_canvas.h"

namespace image {

struct JpegSettings {
  int quality = 75;              // 1 to 100, the IJG scale
  bool optimize_coding = false;  // Huffman tables made for this image (one more pass)
  bool progressive = false;      // otherwise baseline sequential
  // On: the library's default, colour at half resolution both ways (4:2:0). Off: every
  // component at full resolution (4:4:4).
  bool chroma_subsampling = true;
};

class JpegEncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The encoder refused one of the settings (such as the sampling factors), rather than the image.
class JpegSettingError : public JpegEncodeError {
 public:
  using JpegEncodeError::JpegEncodeError;
};

// Throws JpegSettingError or JpegEncodeError (e.g. an image without pixels or more than 65,500
// on a side, which JPEG cannot hold).
std::vector<std::uint8_t> encode_jpeg(const raster::RgbaCanvas& image,
                                      const JpegSettings& settings);

}  // namespace image
