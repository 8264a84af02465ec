// GIF decoding of the first frame through giflib, row by row, so that data that ends early keeps
// the rows decoded before it. (giflib reads the image data in blocks of up to 255 bytes and drops
// a block that arrived only in part, so the rows of that last block are lost too.) The picture is
// the logical screen, filled with the background colour, with the frame drawn at its place on it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/image_decoder.h"

namespace image {
namespace {

constexpr std::uint8_t kGifOpaque = 255;

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

int read_bytes(GifFileType* gif, GifByteType* out, int wanted) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0)),
                                     source->bytes.size() - source->position);
  std::memcpy(out, source->bytes.data() + source->position, count);
  source->position += count;
  return static_cast<int>(count);
}

struct CloseGif {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, CloseGif>;

[[noreturn]] void fail(int error) {
  const char* const text = GifErrorString(error);
  throw ImageDecodeError(std::string("GIF decoding failed: ") +
                         (text != nullptr ? text : "unknown error"));
}

// Skips extension blocks up to the first image descriptor and reads it.
void read_first_frame_header(GifFileType* gif) {
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) fail(gif->Error);
    if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) fail(gif->Error);
      return;
    }
    if (record == TERMINATE_RECORD_TYPE) throw ImageDecodeError("GIF holds no image");
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) fail(gif->Error);
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail(gif->Error);
    }
  }
}

raster::Rgba palette_colour(const ColorMapObject* map, int index) {
  if (map == nullptr) {  // no palette at all: the indices read as grey levels
    const auto level = static_cast<std::uint8_t>(index);
    return {level, level, level, kGifOpaque};
  }
  if (index < 0 || index >= map->ColorCount) return {0, 0, 0, kGifOpaque};
  const GifColorType& colour = map->Colors[index];
  return {colour.Red, colour.Green, colour.Blue, kGifOpaque};
}

// The rows in the order an interlaced frame stores them: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
std::vector<int> row_order(int height, bool interlaced) {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(height));
  if (!interlaced) {
    for (int row = 0; row < height; ++row) rows.push_back(row);
    return rows;
  }
  constexpr int kStarts[] = {0, 4, 2, 1};
  constexpr int kSteps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = kStarts[pass]; row < height; row += kSteps[pass]) rows.push_back(row);
  }
  return rows;
}

}  // namespace

DecodedImage decode_gif(std::span<const std::uint8_t> bytes) {
  Source source{bytes};
  int error = 0;
  GifHandle gif(DGifOpen(&source, read_bytes, &error));
  if (!gif) fail(error);
  read_first_frame_header(gif.get());
  const GifImageDesc& frame = gif->Image;
  int screen_width = gif->SWidth;
  int screen_height = gif->SHeight;
  if (screen_width <= 0 || screen_height <= 0) {  // no screen given: the frame is the picture
    screen_width = frame.Left + frame.Width;
    screen_height = frame.Top + frame.Height;
  }
  check_image_size(static_cast<std::size_t>(std::max(screen_width, 0)),
                   static_cast<std::size_t>(std::max(screen_height, 0)));
  check_image_size(static_cast<std::size_t>(std::max(frame.Width, 0)),
                   static_cast<std::size_t>(std::max(frame.Height, 0)));
  const ColorMapObject* const palette = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  DecodedImage decoded{raster::RgbaCanvas(screen_width, screen_height,
                                          palette_colour(gif->SColorMap, gif->SBackGroundColor)),
                       SourceMode::kOther};
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  for (const int row : row_order(frame.Height, frame.Interlace)) {
    // Data that ends early (or breaks off) keeps what was decoded before it.
    if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) break;
    for (int column = 0; column < frame.Width; ++column) {
      decoded.pixels.set_pixel(frame.Left + column, frame.Top + row,
                               palette_colour(palette, line[column]));
    }
  }
  return decoded;
}

}  // namespace image
