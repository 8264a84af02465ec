// JPEG decoding through libjpeg(-turbo) from memory. Data that ends early is not an error: the
// library's memory source then ends the stream itself and the rows without data come out grey.
#include <string>
#include <vector>

#include "platform/image/image_decoder.h"
#include "platform/image/jpeg_errors.h"

namespace image {
namespace {

using jpeg_detail::ErrorState;

struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorState error;

  // Safe on a structure that was never set up: the library checks before it frees.
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

bool is_cmyk(J_COLOR_SPACE space) {
  return space == JCS_CMYK || space == JCS_YCCK;
}

// Every libjpeg call happens inside the two functions below, after their own setjmp, so an error
// always jumps into a live frame that holds no C++ object.
bool read_header(Decompressor* decompressor, std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct& info = decompressor->info;
  info.err = jpeg_detail::install(decompressor->error);
  if (setjmp(decompressor->error.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = is_cmyk(info.jpeg_color_space) ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_calc_output_dimensions(&info);
  return true;
}

// Ink amounts to RGB. Adobe's applications, which write nearly every CMYK JPEG, store the
// amounts inverted (255 is no ink); the Adobe marker tells those files apart.
void cmyk_to_rgba(const std::uint8_t* cmyk, int width, bool inverted, std::uint8_t* rgba) {
  for (int column = 0; column < width; ++column) {
    const std::uint8_t* const ink = cmyk + 4 * static_cast<std::size_t>(column);
    unsigned paper[4];
    for (int channel = 0; channel < 4; ++channel) {
      paper[channel] = inverted ? ink[channel] : 255u - ink[channel];
    }
    std::uint8_t* const pixel = rgba + 4 * static_cast<std::size_t>(column);
    for (int channel = 0; channel < 3; ++channel) {
      pixel[channel] = static_cast<std::uint8_t>((paper[channel] * paper[3] + 127) / 255);
    }
    pixel[3] = 255;
  }
}

bool read_rows(Decompressor* decompressor, raster::RgbaCanvas* pixels, std::uint8_t* cmyk_row) {
  jpeg_decompress_struct& info = decompressor->info;
  if (setjmp(decompressor->error.jump)) return false;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    const int row = static_cast<int>(info.output_scanline);
    JSAMPROW target = cmyk_row != nullptr ? cmyk_row : pixels->row(row);
    jpeg_read_scanlines(&info, &target, 1);
    if (cmyk_row != nullptr) {
      cmyk_to_rgba(cmyk_row, pixels->width(), info.saw_Adobe_marker, pixels->row(row));
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

[[noreturn]] void fail(const Decompressor& decompressor) {
  throw ImageDecodeError(std::string("JPEG decoding failed: ") + decompressor.error.message);
}

}  // namespace

DecodedImage decode_jpeg(std::span<const std::uint8_t> bytes) {
  Decompressor decompressor;
  if (!read_header(&decompressor, bytes)) fail(decompressor);
  const jpeg_decompress_struct& info = decompressor.info;
  check_image_size(info.output_width, info.output_height);
  DecodedImage decoded{
      raster::RgbaCanvas(static_cast<int>(info.output_width), static_cast<int>(info.output_height)),
      info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB ? SourceMode::kRgb
                                                                             : SourceMode::kOther};
  std::vector<std::uint8_t> cmyk_row;
  if (info.out_color_space == JCS_CMYK) cmyk_row.resize(4 * std::size_t{info.output_width});
  if (!read_rows(&decompressor, &decoded.pixels, cmyk_row.empty() ? nullptr : cmyk_row.data())) {
    fail(decompressor);
  }
  return decoded;
}

}  // namespace image
