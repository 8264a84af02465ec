/*
 * Checks for JPEG first, then PNG: a JPEG keeps its file unchanged, with size and components read
 * from its header; a PNG becomes decoded pixels; anything else throws PdfError.
 */
#include "platform/pdf/image_reader.h"

#include "platform/pdf/jpeg_header.h"
#include "platform/pdf/pdf_error.h"
#include "platform/pdf/png_pixels.h"

namespace pdf {
namespace {

ImageSource read_jpeg(std::vector<std::uint8_t> bytes) {
  const JpegHeader header = read_jpeg_header(bytes);
  ImageSource source;
  source.encoding = ImageEncoding::jpeg;
  source.width = header.width;
  source.height = header.height;
  source.components = header.components;
  // Moved last, after the header has been read from these bytes.
  source.bytes = std::move(bytes);
  return source;
}

ImageSource read_image(std::vector<std::uint8_t> bytes) {
  if (looks_like_jpeg(bytes)) return read_jpeg(std::move(bytes));
  if (looks_like_png(bytes)) return decode_png(bytes);
  throw PdfError("image is neither JPEG nor PNG");
}

}  // namespace

ImageReader::ImageReader(std::vector<std::uint8_t> bytes)
    : source_(std::make_shared<const ImageSource>(read_image(std::move(bytes)))) {}

}  // namespace pdf
