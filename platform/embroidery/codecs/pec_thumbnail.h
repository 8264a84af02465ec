#pragma once
// The monochrome thumbnails of a PEC block: 48 x 38 pixels in a rounded frame, one of the whole
// design and one per colour block, which machines show in their menus.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/embroidery/codecs/pec_block.h"

namespace embroidery {

inline constexpr int kPecThumbnailWidth = 48;
inline constexpr int kPecThumbnailHeight = 38;
inline constexpr int kPecThumbnailStride = kPecThumbnailWidth / 8;
inline constexpr std::size_t kPecThumbnailBytes = kPecThumbnailStride * kPecThumbnailHeight;

// Rows top first; pixel x of a row is bit (x mod 8) of byte x / 8, a set bit is drawn.
using PecThumbnail = std::array<std::uint8_t, kPecThumbnailBytes>;

bool thumbnail_pixel(const PecThumbnail& image, int x, int y);

// The frame alone.
PecThumbnail framed_thumbnail();

// Maps stream coordinates onto the drawing area inside the frame with one scale for both axes,
// centred.
class PecThumbnailScale {
 public:
  explicit PecThumbnailScale(const RecordExtent& extent);
  // Every record lies within the extent, so pixels are never negative and adding a half rounds.
  int x(int design_x) const { return static_cast<int>(offset_x_ + design_x * scale_ + 0.5); }
  int y(int design_y) const { return static_cast<int>(offset_y_ + design_y * scale_ + 0.5); }

 private:
  double scale_ = 1;
  double offset_x_ = 0;
  double offset_y_ = 0;
};

// Draws the thumbnails a record at a time, so that the block writer draws them in the same walk
// over the records as it writes the stream: the whole design first, then one image per colour
// block, all at one scale. Records are in stream coordinates within the extent; sewn stitches
// are drawn as lines.
class PecThumbnailDrawer {
 public:
  PecThumbnailDrawer(std::size_t block_count, const RecordExtent& extent);

  // A batch of the walk's records, in order.
  void add(std::span<const PecRecord> records) {
    for (const PecRecord& record : records) add(record);
  }

  const std::vector<PecThumbnail>& images() const { return images_; }

 private:
  [[gnu::always_inline]] void add(const PecRecord& record) {
    // Only a stitch draws, and only a stitch is joined to the one before it.
    sewing_ = sewing_ && record.command == STITCH;
    if (record.command != STITCH) return;
    const std::uint32_t pixel = packed_pixel(pixel_x(record.x), pixel_y(record.y));
    // A stitch that stays in the pixel the previous one ended in draws nothing new: that pixel
    // was drawn with the previous stitch, in the same block.
    if (sewing_ && pixel == previous_) return;
    const std::uint32_t from = sewing_ ? previous_ : pixel;
    // At thumbnail scale a dense fill draws the same few pixel segments over and over (a satin
    // zigzag goes back and forth between two pixels): a segment equal to the last one drawn in
    // the same colour, either way round, changes nothing and is skipped.
    const std::uint64_t segment = segment_key(from, pixel, record.block);
    if (segment != last_drawn_ && segment_key(pixel, from, record.block) != last_drawn_) {
      draw(segment);
      last_drawn_ = segment;
    }
    sewing_ = true;
    previous_ = pixel;
  }

  // A pixel as one value, x in the low byte and y in the next, and a segment as one key: its
  // two ends and its block. Records within the extent map inside the image; one beyond it may
  // pack like another, but a walk that meets such a record is made again with the extent it
  // found, so what it draws is not kept.
  static std::uint32_t packed_pixel(int x, int y) {
    return static_cast<std::uint32_t>(x & 0xFF) | static_cast<std::uint32_t>(y & 0xFF) << 8;
  }
  static std::uint64_t segment_key(std::uint32_t from, std::uint32_t to, std::uint8_t block) {
    return from | std::uint64_t{to} << 16 | std::uint64_t{block} << 32;
  }

  // Each stream column and row maps to its pixel through a table made once, when the design is
  // small enough for one; the same values as the scale gives.
  int pixel_x(int x) const {
    const auto column = static_cast<std::size_t>(x - min_x_);
    return column < column_count_ ? columns_[column] : scale_.x(x);
  }
  int pixel_y(int y) const {
    const auto row = static_cast<std::size_t>(y - min_y_);
    return row < row_count_ ? rows_[row] : scale_.y(y);
  }

  void draw(std::uint64_t segment);

  std::vector<PecThumbnail> images_;
  PecThumbnailScale scale_;
  int min_x_;
  int min_y_;
  std::vector<int> columns_;
  std::vector<int> rows_;
  // The tables' sizes, kept apart: a vector works its size out from two pointers.
  std::size_t column_count_ = columns_.size();
  std::size_t row_count_ = rows_.size();
  std::uint32_t previous_ = 0;  // the pixel the previous stitch ended in
  bool sewing_ = false;         // the previous record was a sewn stitch, so a line joins them
  std::uint64_t last_drawn_ = ~std::uint64_t{0};  // no segment's key
};

}  // namespace embroidery
