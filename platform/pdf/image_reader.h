#pragma once
// An image that pages draw: JPEG or PNG bytes, checked when the reader is made. The reader owns
// what it read and never changes it, so one reader can be drawn by several documents on several
// threads at once; copies share the same image.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pdf/image_source.h"

namespace pdf {

class ImageReader {
 public:
  // Throws PdfError when the bytes are neither a JPEG a PDF can carry as it is nor a readable PNG.
  explicit ImageReader(std::vector<std::uint8_t> bytes);

  int width() const { return source_->width; }
  int height() const { return source_->height; }

  // What documents embed; documents key their copy of the image on this object.
  const std::shared_ptr<const ImageSource>& source() const { return source_; }

 private:
  std::shared_ptr<const ImageSource> source_;
};

}  // namespace pdf
