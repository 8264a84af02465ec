/*
 * png_file assembles the signature, IHDR, optional PLTE and tRNS chunks, a single zlib-compressed
 * IDAT of the png_scanlines output and IEND, each framed by put_chunk. bmp_file writes its headers
 * and padded rows directly with the little-endian writers. gif_file drives giflib, which hands its
 * output to append_output, and grey_jpeg uses libjpeg's memory destination. png_file and gif_file
 * throw std::runtime_error when zlib or giflib report a failure.
 */
#pragma once
// Small image files built byte by byte (PNG, BMP) or with the format's own library (GIF, grey
// JPEG) for decoder tests, so that every kind of file the decoders must handle is at hand.

// jpeglib.h uses size_t and FILE without including their headers.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace image::testing {

using Bytes = std::vector<std::uint8_t>;

// Writes the most significant byte first: 13 becomes 00 00 00 0D.
inline void put_u32_be(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void put_u16_le(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Writes the low half first, so 54 becomes 36 00 00 00.
inline void put_u32_le(Bytes& out, std::uint32_t value) {
  put_u16_le(out, value & 0xFFFF);
  put_u16_le(out, value >> 16);
}

// png_file does not check the rows against width, height or bit depth.
struct PngPicture {
  int width = 0;
  int height = 0;
  int color_type = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  int bit_depth = 8;
  bool interlaced = false;  // Adam7; only for bit depths of 8 and more
  std::vector<Bytes> rows;  // each row's samples, packed as the file stores them
  Bytes palette;            // RGB triples
  Bytes transparency;       // the tRNS chunk's body
  // This is passed straight to compress2; 0 yields stored blocks.
  int compression_level = 6;
};

// The length counts only the body, while the CRC covers the type and the body, so both are joined
// first.
inline void put_chunk(Bytes& out, const char* type, const Bytes& body) {
  put_u32_be(out, static_cast<std::uint32_t>(body.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put_u32_be(out,
             static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

inline int png_channels(int color_type) {
  switch (color_type) {
    case 0:
    case 3:
      return 1;
    case 4:
      return 2;
    case 2:
      return 3;
    default:
      // Colour type 6, and any other value, counts as four channels.
      return 4;
  }
}

// The filtered scanlines (filter type 0 throughout), pass by pass for an interlaced image.
inline Bytes png_scanlines(const PngPicture& picture) {
  Bytes raw;
  if (!picture.interlaced) {
    for (const Bytes& row : picture.rows) {
      // Filter byte 0 (none) starts every scanline.
      raw.push_back(0);
      raw.insert(raw.end(), row.begin(), row.end());
    }
    return raw;
  }
  const std::size_t pixel_bytes =
      static_cast<std::size_t>(png_channels(picture.color_type) * picture.bit_depth / 8);
  // Each entry gives the start column, start row, column step and row step of one Adam7 pass.
  constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  for (const auto& pass : kPasses) {
    // An empty pass gets no scanlines at all; for a 1-pixel-wide image, pass 2 (start column 4) is
    // skipped.
    if (pass[0] >= picture.width || pass[1] >= picture.height) continue;
    for (int row = pass[1]; row < picture.height; row += pass[3]) {
      raw.push_back(0);
      for (int column = pass[0]; column < picture.width; column += pass[2]) {
        // The offset `column × pixel_bytes` assumes whole bytes per pixel.
        const auto* pixel = picture.rows[row].data() + column * pixel_bytes;
        raw.insert(raw.end(), pixel, pixel + pixel_bytes);
      }
    }
  }
  return raw;
}

inline Bytes png_file(const PngPicture& picture) {
  Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  put_u32_be(header, static_cast<std::uint32_t>(picture.width));
  put_u32_be(header, static_cast<std::uint32_t>(picture.height));
  // Bit depth, colour type, compression method 0, filter method 0 and the interlace flag.
  header.insert(header.end(), {static_cast<std::uint8_t>(picture.bit_depth),
                               static_cast<std::uint8_t>(picture.color_type), 0, 0,
                               static_cast<std::uint8_t>(picture.interlaced ? 1 : 0)});
  put_chunk(out, "IHDR", header);
  if (!picture.palette.empty()) put_chunk(out, "PLTE", picture.palette);
  if (!picture.transparency.empty()) put_chunk(out, "tRNS", picture.transparency);
  const Bytes raw = png_scanlines(picture);
  // compressBound gives the worst-case size; compress2 overwrites `size` with the actual length,
  // which the resize at 594 then applies.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes compressed(size);
  if (compress2(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()),
                picture.compression_level) != Z_OK) {
    throw std::runtime_error("zlib failed");
  }
  compressed.resize(size);
  put_chunk(out, "IDAT", compressed);
  put_chunk(out, "IEND", {});
  return out;
}

// A 24-bit bottom-up BMP; `pixel(column, row)` gives RGB with row 0 at the top.
template <typename Pixel>
Bytes bmp_file(int width, int height, Pixel pixel) {
  // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to (15 + 3) & ~3 =
  // 16.
  const std::uint32_t row_bytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  Bytes out{'B', 'M'};
  // The 54 header bytes are the 14-byte file header plus the 40-byte info header.
  put_u32_le(out, 54 + row_bytes * height);
  put_u32_le(out, 0);
  put_u32_le(out, 54);
  put_u32_le(out, 40);
  put_u32_le(out, static_cast<std::uint32_t>(width));
  put_u32_le(out, static_cast<std::uint32_t>(height));
  put_u16_le(out, 1);
  put_u16_le(out, 24);
  // Compression 0 (none) and five more zeroed fields complete the 40-byte info header.
  for (int field = 0; field < 6; ++field) put_u32_le(out, 0);
  // The bottom row is written first.
  for (int row = height - 1; row >= 0; --row) {
    std::size_t written = 0;
    for (int column = 0; column < width; ++column) {
      const std::array<std::uint8_t, 3> rgb = pixel(column, row);
      // Samples are stored blue, green, red.
      out.insert(out.end(), {rgb[2], rgb[1], rgb[0]});
      written += 3;
    }
    for (; written < row_bytes; ++written) out.push_back(0);
  }
  return out;
}

struct GifPicture {
  int screen_width = 0;
  int screen_height = 0;
  int background = 0;
  std::vector<GifColorType> palette;  // a power of two entries
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<Bytes> rows;  // the frame's indices, top to bottom
  // A negative value leaves out the graphics control extension.
  int transparent = -1;
};

// giflib calls this with each block of output; UserData is the Bytes given to EGifOpen, and
// returning `length` reports the whole block as written.
inline int append_output(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

inline Bytes gif_file(const GifPicture& picture) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_output, &error);
  if (gif == nullptr) throw std::runtime_error("giflib cannot start");
  ColorMapObject* map =
      GifMakeMapObject(static_cast<int>(picture.palette.size()), picture.palette.data());
  // Selects GIF89, which the control extension needs.
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, picture.screen_width, picture.screen_height, 8,
                              picture.background, map) == GIF_OK;
  if (picture.transparent >= 0) {
    // Disposal, user-input flag, delay 0 and the transparent index.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, picture.transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
  }
  ok = ok && EGifPutImageDesc(gif, picture.left, picture.top, picture.width, picture.height,
                              picture.interlaced, nullptr) == GIF_OK;
  std::vector<int> order;
  // Rows follow GIF's four-pass order; for 9 rows that is 0, 8, 4, 2, 6, 1, 3, 5, 7.
  if (picture.interlaced) {
    for (const auto& [start, step] :
         {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
      for (int row = start; row < picture.height; row += step) order.push_back(row);
    }
  } else {
    for (int row = 0; row < picture.height; ++row) order.push_back(row);
  }
  for (const int row : order) {
    // EGifPutLine takes a non-const pointer, hence the copy.
    Bytes line = picture.rows[row];
    ok = ok && EGifPutLine(gif, line.data(), picture.width) == GIF_OK;
  }
  // The close call comes first so it runs even after an earlier failure.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  if (!ok) throw std::runtime_error("giflib failed to write");
  return out;
}

// A greyscale (one-component) JPEG of the given rows.
inline Bytes grey_jpeg(int width, int height, std::uint8_t (*level)(int column, int row)) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and sets `size` when compression finishes.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  // Defaults depend on `in_color_space`, so it must be set before this call.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  Bytes row(static_cast<std::size_t>(width));
  // Each write advances `next_scanline` by one.
  while (info.next_scanline < info.image_height) {
    for (int column = 0; column < width; ++column)
      row[column] = level(column, static_cast<int>(info.next_scanline));
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  // The bytes are copied before the compressor is destroyed and its buffer freed.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

}  // namespace image::testing
