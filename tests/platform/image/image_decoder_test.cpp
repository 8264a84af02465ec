/*
 * Exercises `decode_image` and `decode_png` on PNG, JPEG, GIF and BMP data built by the
 * image_files.h helpers and by `encode_jpeg`. Each test builds a file, decodes it, and compares
 * the size, the SourceMode and chosen pixels with values worked out from the functions that
 * generated the samples. The truncation tests cut files at known offsets. They then check that
 * rows which arrived before the cut keep their values while later rows get a fixed fill. The
 * damage test accepts only a DecodedImage or ImageDecodeError from randomly altered files.
 */
#include "platform/image/image_decoder.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/image/jpeg_encoder.h"
#include "tests/platform/image/image_files.h"

namespace image {
namespace {

using raster::Rgba;
using raster::RgbaCanvas;
using testing::Bytes;
using testing::PngPicture;

// Rows of 8-bit samples from a function of (column, row, sample).
template <typename Sample>
std::vector<Bytes> sample_rows(int width, int height, int samples, Sample sample) {
  // There is one Bytes per row, and the samples of a pixel sit next to each other, so a row holds
  // width × samples bytes, interleaved the way an 8-bit PNG row stores them.
  std::vector<Bytes> rows(static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      for (int index = 0; index < samples; ++index) {
        // The cast keeps only the low 8 bits of each generated value.
        rows[row].push_back(static_cast<std::uint8_t>(sample(column, row, index)));
      }
    }
  }
  return rows;
}

TEST(PngDecoder, DecodesEveryColourTypeToRgbaAndTellsTheMode) {
  struct Case {
    const char* name;
    PngPicture picture;
    SourceMode mode;
    Rgba first, last;  // pixels (0, 0) and (width − 1, height − 1)
  };
  // Alpha is 40c + 10r and the other samples are 50s + c, so (0,0) is {0,50,100,0} and (2,1) is
  // {2,52,102,90}.
  const auto rgba = sample_rows(
      3, 2, 4, [](int c, int r, int s) { return s == 3 ? 40 * c + 10 * r : 50 * s + c; });
  // Each sample is 80s + c + r, so (0,0) is {0,80,160} and (2,1) is {3,83,163}.
  const auto rgb = sample_rows(3, 2, 3, [](int c, int r, int s) { return 80 * s + c + r; });
  const auto grey = sample_rows(3, 2, 1, [](int c, int r, int) { return 100 + c + r; });
  // Alpha is 0 everywhere and grey is 60 + c; the expected alpha of 255 shows that the alpha is
  // dropped.
  const auto grey_alpha =
      sample_rows(3, 2, 2, [](int c, int, int s) { return s == 1 ? 0 : 60 + c; });
  // Indices alternate as (c + r) % 2, so (0,0) uses entry 0 {10,20,30} and (2,1) uses entry 1
  // {200,100,50}.
  const auto indices = sample_rows(3, 2, 1, [](int c, int r, int) { return (c + r) % 2; });
  // Eight bytes per pixel are four 16-bit samples, each with high byte 0xAB and low byte 0xCD;
  // getting 0xAB back shows that the high byte is kept.
  const auto deep = sample_rows(3, 2, 8, [](int, int, int s) { return s % 2 == 0 ? 0xAB : 0xCD; });
  // Row 0 has bits 1,0,1, so (0,0) is white; row 1 has bits 0,1,0, so (2,1) is black.
  const std::vector<Bytes> bits = {{0b10100000}, {0b01000000}};  // 1-bit grey, 3 wide
  // In the transparent RGB case, tRNS holds three 16-bit samples {0,80,160} that equal pixel
  // (0,0), yet its alpha is still expected to be 255.
  const Case cases[] = {
      {"RGBA keeps its alpha",
       {3, 2, 6, 8, false, rgba},
       SourceMode::kRgba,
       {0, 50, 100, 0},
       {2, 52, 102, 90}},
      {"RGB", {3, 2, 2, 8, false, rgb}, SourceMode::kRgb, {0, 80, 160, 255}, {3, 83, 163, 255}},
      {"RGB with a transparent colour stays opaque",
       {3, 2, 2, 8, false, rgb, {}, {0, 0, 0, 80, 0, 160}},
       SourceMode::kRgb,
       {0, 80, 160, 255},
       {3, 83, 163, 255}},
      {"grey",
       {3, 2, 0, 8, false, grey},
       SourceMode::kOther,
       {100, 100, 100, 255},
       {103, 103, 103, 255}},
      {"grey with alpha drops the alpha",
       {3, 2, 4, 8, false, grey_alpha},
       SourceMode::kOther,
       {60, 60, 60, 255},
       {62, 62, 62, 255}},
      {"1-bit grey",
       {3, 2, 0, 1, false, bits},
       SourceMode::kOther,
       {255, 255, 255, 255},
       {0, 0, 0, 255}},
      {"palette with a transparent entry shows its stored colour",
       {3, 2, 3, 8, false, indices, {10, 20, 30, 200, 100, 50}, {0}},
       SourceMode::kOther,
       {10, 20, 30, 255},
       {200, 100, 50, 255}},
      {"16-bit RGBA keeps the high bytes",
       {3, 2, 6, 16, false, deep},
       SourceMode::kRgba,
       {0xAB, 0xAB, 0xAB, 0xAB},
       {0xAB, 0xAB, 0xAB, 0xAB}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // `decode_image` picks the decoder from the data itself.
    const DecodedImage decoded = decode_image(testing::png_file(test.picture));
    ASSERT_EQ(decoded.pixels.width(), 3);
    ASSERT_EQ(decoded.pixels.height(), 2);
    EXPECT_EQ(decoded.mode, test.mode);
    EXPECT_EQ(decoded.pixels.pixel(0, 0), test.first);
    EXPECT_EQ(decoded.pixels.pixel(2, 1), test.last);
  }
}

// A 13 × 11 picture leaves partial blocks in all seven Adam7 passes. Red 19c and green 23r encode
// each pixel's own position, so any misplaced pass shows up (19 × 12 = 228 and 23 × 10 = 230 both
// fit in a byte).
TEST(PngDecoder, PutsInterlacedPassesInTheirPlaces) {
  PngPicture picture{13, 11, 2, 8, true};
  picture.rows = sample_rows(13, 11, 3, [](int c, int r, int s) {
    return s == 0 ? 19 * c : s == 1 ? 23 * r : 7;
  });
  const DecodedImage decoded = decode_png(testing::png_file(picture));
  for (int row = 0; row < 11; ++row) {
    for (int column = 0; column < 13; ++column) {
      ASSERT_EQ(decoded.pixels.pixel(column, row),
                (Rgba{static_cast<std::uint8_t>(19 * column), static_cast<std::uint8_t>(23 * row),
                      7, 255}))
          << column << "," << row;
    }
  }
}

TEST(PngDecoder, KeepsTheRowsThatArrivedBeforeTheDataEnds) {
  // Stored (uncompressed) data, so a cut at a byte offset is a cut at a row: 40 rows of 16 RGB
  // pixels, 49 bytes each with the filter byte.
  for (const int color_type : {2, 6}) {
    SCOPED_TRACE(color_type);
    const int samples = color_type == 2 ? 3 : 4;
    PngPicture picture{16, 40, color_type, 8};
    picture.rows =
        sample_rows(16, 40, samples, [](int, int r, int s) { return s == 3 ? 255 : 5 * r + 1; });
    // Level 0 makes zlib write stored blocks, so bytes in the file map one to one onto scanline
    // bytes.
    picture.compression_level = 0;
    Bytes file = testing::png_file(picture);
    // This is 49 bytes per row for RGB and 65 for RGBA, counting the filter byte.
    const std::size_t row_bytes = 1 + 16 * static_cast<std::size_t>(samples);
    // 8 + 25 (IHDR: length 4, type 4, body 13, CRC 4) + 8 (IDAT length and type) + 2 + 5 = 48. The
    // stream fits one stored block because 40 × 65 = 2600 bytes.
    const std::size_t data_start =
        8 + 25 + 8 + 2 + 5;  // signature, IHDR, IDAT header, zlib, block header
    // For RGB the cut falls at 48 + 490 + 24 = 562 bytes.
    file.resize(data_start + 10 * row_bytes + row_bytes / 2);  // ten rows and half of the next
    const DecodedImage decoded = decode_image(file);
    ASSERT_EQ(decoded.pixels.height(), 40);
    // Row 9, the last complete row, holds 5 × 9 + 1 = 46.
    EXPECT_EQ(decoded.pixels.pixel(15, 9), (Rgba{46, 46, 46, 255}));
    // Rows after the cut are opaque black for RGB and fully transparent for RGBA; row 10, which
    // arrived in part, is not checked.
    const Rgba missing = color_type == 2 ? Rgba{0, 0, 0, 255} : Rgba{0, 0, 0, 0};
    EXPECT_EQ(decoded.pixels.pixel(15, 11), missing);
    EXPECT_EQ(decoded.pixels.pixel(0, 39), missing);
  }
}

TEST(PngDecoder, RefusesHeadersItCannotUse) {
  const Bytes whole =
      testing::png_file({2, 2, 2, 8, false, sample_rows(2, 2, 3, [](int, int, int) { return 9; })});
  // Twenty bytes leave the signature, the IHDR length and type, and only 4 of the 13 body bytes.
  EXPECT_THROW(decode_image(Bytes(whole.begin(), whole.begin() + 20)),
               ImageDecodeError);  // IHDR cut
  // A header claiming 100000 × 100000 pixels is refused before anything is allocated for them.
  PngPicture huge{100000, 100000, 0, 8};
  // Only one row is supplied, so the file is refused on its header alone.
  huge.rows = {Bytes(100000, 0)};
  EXPECT_THROW(decode_image(testing::png_file(huge)), ImageDecodeError);
}

// Fills every pixel with the single colour {200,40,40,255}.
RgbaCanvas bands(int width, int height) {
  RgbaCanvas image(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column)
      image.set_pixel(column, row, Rgba{200, 40, 40, 255});
  }
  return image;
}

// Where the entropy-coded data of a JPEG lies: after the SOS segment, up to the EOI marker.
std::pair<std::size_t, std::size_t> scan_data(const Bytes& jpeg) {
  // The search starts past the 2-byte SOI, and `at + 3 < size` keeps both segment length bytes
  // readable.
  for (std::size_t at = 2; at + 3 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) {
      // The SOS length is big-endian and counts its own two bytes, so the scan starts at `at + 2 +
      // length`. The end assumes the file finishes with the 2-byte EOI.
      return {at + 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]), jpeg.size() - 2};
    }
  }
  throw std::runtime_error("no scan");
}

TEST(JpegDecoder, DecodesColourGreyAndTruncatedFiles) {
  const Bytes colour = encode_jpeg(bands(32, 256), {90, true, false, false});
  const DecodedImage decoded = decode_image(colour);
  EXPECT_EQ(decoded.mode, SourceMode::kRgb);
  // A tolerance of 3 allows for the lossy coding.
  EXPECT_NEAR(decoded.pixels.pixel(10, 10).red, 200, 3);

  const Bytes grey = testing::grey_jpeg(
      24, 16, [](int column, int) { return static_cast<std::uint8_t>(column * 10); });
  const DecodedImage grey_decoded = decode_image(grey);
  EXPECT_EQ(grey_decoded.mode, SourceMode::kOther);
  const Rgba pixel = grey_decoded.pixels.pixel(20, 3);
  EXPECT_NEAR(pixel.red, 200, 4);
  EXPECT_EQ(pixel.red, pixel.green);
  EXPECT_EQ(pixel.red, pixel.blue);

  // Cut in the middle of the scan: the first rows keep their colour, the rows without data come
  // out mid-grey.
  const auto [scan_start, scan_end] = scan_data(colour);
  // The cut falls halfway through the entropy-coded data.
  const Bytes cut(colour.begin(),
                  colour.begin() + static_cast<std::ptrdiff_t>((scan_start + scan_end) / 2));
  const DecodedImage truncated = decode_image(cut);
  ASSERT_EQ(truncated.pixels.height(), 256);
  EXPECT_NEAR(truncated.pixels.pixel(5, 2).red, 200, 3);
  // Rows without data must come out exactly 128 on every channel.
  EXPECT_EQ(truncated.pixels.pixel(5, 255), (Rgba{128, 128, 128, 255}));
  // Twelve bytes cannot hold the headers, so decoding must throw.
  EXPECT_THROW(decode_image(Bytes(colour.begin(), colour.begin() + 12)), ImageDecodeError);
}

// A 5 × 9 interlaced frame at (2,1) sits on a 10 × 12 screen. Even rows use index 0 (red) and odd
// rows index 1 (blue), and index 1 is also the transparent one.
TEST(GifDecoder, DecodesTheFirstFrameOnItsScreenWithStoredColours) {
  testing::GifPicture picture;
  picture.screen_width = 10;
  picture.screen_height = 12;
  picture.background = 2;
  picture.palette = {{255, 0, 0}, {0, 0, 255}, {9, 9, 9}, {0, 0, 0}};
  picture.left = 2;
  picture.top = 1;
  picture.width = 5;
  picture.height = 9;
  picture.interlaced = true;
  picture.transparent = 1;  // shown in its stored colour all the same
  for (int row = 0; row < 9; ++row)
    picture.rows.push_back(Bytes(5, static_cast<std::uint8_t>(row % 2)));
  const DecodedImage decoded = decode_image(testing::gif_file(picture));
  EXPECT_EQ(decoded.mode, SourceMode::kOther);
  ASSERT_EQ(decoded.pixels.width(), 10);
  ASSERT_EQ(decoded.pixels.height(), 12);
  // Column 0 lies left of the frame (left = 2), so it shows background index 2, {9,9,9}.
  EXPECT_EQ(decoded.pixels.pixel(0, 0), (Rgba{9, 9, 9, 255}));  // background outside the frame
  for (int row = 0; row < 9; ++row) {
    // Column 4 lies inside the frame's columns 2 to 6, and frame row `row` sits on screen row `row
    // + 1`.
    EXPECT_EQ(decoded.pixels.pixel(4, row + 1),
              row % 2 ? (Rgba{0, 0, 255, 255}) : (Rgba{255, 0, 0, 255}))
        << row;
  }
}

TEST(GifDecoder, KeepsTheRowsDecodedBeforeTheDataEnds) {
  // Enough varied pixels for many 255-byte data blocks; giflib drops a block that arrived only
  // in part, so the rows of the blocks before it remain.
  testing::GifPicture picture;
  picture.screen_width = picture.width = 100;
  picture.screen_height = picture.height = 100;
  picture.background = 2;
  picture.palette = {{255, 0, 0}, {0, 0, 255}, {9, 9, 9}, {0, 200, 0}};
  // Varying indices keep the compressed data spread over many blocks.
  auto index = [](int column, int row) {
    return static_cast<std::uint8_t>((row * 7 + column * column / 5) % 4);
  };
  for (int row = 0; row < 100; ++row) {
    Bytes line;
    for (int column = 0; column < 100; ++column) line.push_back(index(column, row));
    picture.rows.push_back(line);
  }
  const Bytes whole = testing::gif_file(picture);
  const DecodedImage truncated = decode_image(
      Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
  const Rgba colours[] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}, {0, 200, 0, 255}};
  for (int column = 0; column < 100; ++column) {
    EXPECT_EQ(truncated.pixels.pixel(column, 3), colours[index(column, 3)]) << column;
    // Row 99 lies past the cut and takes background index 2.
    EXPECT_EQ(truncated.pixels.pixel(column, 99), colours[2]) << column;  // the background
  }
}

TEST(BmpDecoder, DecodesPlainAndTruncatedFiles) {
  auto pixel = [](int column, int row) {
    return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(10 * column),
                                       static_cast<std::uint8_t>(10 * row), 77};
  };
  const Bytes file = testing::bmp_file(5, 4, pixel);
  const DecodedImage decoded = decode_image(file);
  EXPECT_EQ(decoded.mode, SourceMode::kRgb);
  // Pixel (4,0) is {10×4, 10×0, 77}.
  EXPECT_EQ(decoded.pixels.pixel(4, 0), (Rgba{40, 0, 77, 255}));
  EXPECT_EQ(decoded.pixels.pixel(1, 3), (Rgba{10, 30, 77, 255}));
  // Bottom-up rows: cutting the file keeps the bottom rows.
  const DecodedImage truncated = decode_image(Bytes(file.begin(), file.end() - 20));
  EXPECT_EQ(truncated.pixels.pixel(1, 3), (Rgba{10, 30, 77, 255}));
}

TEST(ImageDecoder, RefusesDataOfNoKnownFormat) {
  EXPECT_THROW(decode_image(Bytes{}), ImageDecodeError);
  EXPECT_THROW(decode_image(Bytes{'h', 'e', 'l', 'l', 'o'}), ImageDecodeError);
  EXPECT_THROW(decode_image(Bytes{'G', 'I', 'F', '8', '9', 'a'}), ImageDecodeError);
  // Empty data, text, a bare GIF signature and a BMP signature without a header are each refused.
  EXPECT_THROW(decode_image(Bytes{'B', 'M', 0, 0}), ImageDecodeError);
}

// Damaged files of every kind either decode or fail with ImageDecodeError: no crash, no other
// failure (the sanitizer builds watch the memory accesses).
TEST(ImageDecoder, SurvivesCutAndDamagedFiles) {
  PngPicture png{9, 7, 6, 8, true};
  png.rows = sample_rows(9, 7, 4, [](int c, int r, int s) { return c * 13 + r * 7 + s * 50; });
  testing::GifPicture gif;
  gif.screen_width = gif.width = 12;
  gif.screen_height = gif.height = 10;
  gif.palette = {{255, 0, 0}, {0, 0, 255}, {9, 9, 9}, {0, 200, 0}};
  gif.interlaced = true;
  for (int row = 0; row < 10; ++row)
    gif.rows.push_back(Bytes(12, static_cast<std::uint8_t>(row % 4)));
  const Bytes originals[] = {
      testing::png_file(png),
      testing::gif_file(gif),
      encode_jpeg(bands(24, 16), {80, true, true, true}),
      testing::bmp_file(6, 5,
                        [](int c, int r) {
                          return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(c * 40),
                                                             static_cast<std::uint8_t>(r * 50), 9};
                        }),
  };
  // A fixed seed repeats the same damage on every run, so failures reproduce.
  std::mt19937 random(20240611);
  int decoded = 0;
  for (const Bytes& original : originals) {
    for (int variant = 0; variant < 100; ++variant) {
      Bytes damaged = original;
      // Every third variant is cut to a random length below the original size, which may be zero.
      if (variant % 3 == 0) damaged.resize(random() % damaged.size());
      // Between one and four random bytes are overwritten.
      const int flips = 1 + static_cast<int>(random() % 4);
      // The empty check stops `% size` from dividing by zero after a cut to nothing.
      for (int flip = 0; flip < flips && !damaged.empty(); ++flip) {
        damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
      }
      try {
        const DecodedImage image = decode_image(damaged);
        EXPECT_GT(image.pixels.width(), 0);
        ++decoded;
      } catch (const ImageDecodeError&) {
      }
    }
  }
  // At least 51 of the 400 variants must still decode.
  EXPECT_GT(decoded, 50);  // most damage leaves a picture to show
}

}  // namespace
}  // namespace image
