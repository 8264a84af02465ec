#include "platform/image/jpeg_encoder.h"

#include <string>

#include "platform/image/jpeg_errors.h"

namespace image {
namespace {

using jpeg_detail::ErrorState;

constexpr std::size_t kFirstChunk = std::size_t{1} << 16;

// The compressed bytes go straight into a vector that the caller owns; it doubles when full.
struct Destination {
  jpeg_destination_mgr manager{};
  std::vector<std::uint8_t>* bytes = nullptr;
};

Destination* destination_of(j_compress_ptr info) {
  return reinterpret_cast<Destination*>(info->dest);
}

// Grows the vector to `size`; libjpeg is told of a failure after the handler has finished, since
// its error path jumps and a jump must not leave a catch block.
void grow(j_compress_ptr info, std::size_t size) {
  Destination* const destination = destination_of(info);
  bool grown = true;
  try {
    destination->bytes->resize(size);
  } catch (...) {  // nothing may leave through libjpeg
    grown = false;
  }
  if (!grown) ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
}

void start_destination(j_compress_ptr info) {
  grow(info, kFirstChunk);
  Destination* const destination = destination_of(info);
  destination->manager.next_output_byte = destination->bytes->data();
  destination->manager.free_in_buffer = destination->bytes->size();
}

boolean next_chunk(j_compress_ptr info) {
  Destination* const destination = destination_of(info);
  const std::size_t used = destination->bytes->size();
  grow(info, used * 2);
  destination->manager.next_output_byte = destination->bytes->data() + used;
  destination->manager.free_in_buffer = destination->bytes->size() - used;
  return TRUE;
}

void finish_destination(j_compress_ptr info) {
  Destination* const destination = destination_of(info);
  destination->bytes->resize(destination->bytes->size() - destination->manager.free_in_buffer);
}

void configure(jpeg_compress_struct& info, const raster::RgbaCanvas& image,
               const JpegSettings& settings) {
  info.image_width = static_cast<JDIMENSION>(image.width());
  info.image_height = static_cast<JDIMENSION>(image.height());
  info.input_components = 4;
  info.in_color_space = JCS_EXT_RGBX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, settings.quality, TRUE);
  info.optimize_coding = settings.optimize_coding ? TRUE : FALSE;
  if (!settings.chroma_subsampling) {
    for (int component = 0; component < info.num_components; ++component) {
      info.comp_info[component].h_samp_factor = 1;
      info.comp_info[component].v_samp_factor = 1;
    }
  }
  if (settings.progressive) jpeg_simple_progression(&info);
}

// Runs libjpeg over the image. Errors jump back to the setjmp here, so nothing in this frame has
// a destructor; the output lives with the caller.
bool compress(const raster::RgbaCanvas& image, const JpegSettings& settings,
              Destination* destination, ErrorState* error) {
  jpeg_compress_struct info{};
  info.err = jpeg_detail::install(*error);
  if (setjmp(error->jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  destination->manager.init_destination = start_destination;
  destination->manager.empty_output_buffer = next_chunk;
  destination->manager.term_destination = finish_destination;
  info.dest = &destination->manager;
  configure(info, image, settings);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPROW>(image.row(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

bool is_setting_error(int code) {
  return code == JERR_BAD_SAMPLING || code == JERR_BAD_MCU_SIZE;
}

}  // namespace

std::vector<std::uint8_t> encode_jpeg(const raster::RgbaCanvas& image,
                                      const JpegSettings& settings) {
  std::vector<std::uint8_t> bytes;
  Destination destination;
  destination.bytes = &bytes;
  ErrorState error;
  if (!compress(image, settings, &destination, &error)) {
    const std::string message = std::string("JPEG encoding failed: ") + error.message;
    if (is_setting_error(error.code)) throw JpegSettingError(message);
    throw JpegEncodeError(message);
  }
  return bytes;
}

}  // namespace image
