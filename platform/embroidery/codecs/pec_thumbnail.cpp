/*
 * Draws the monochrome PEC thumbnails. framed_thumbnail sets the rounded frame bits, and
 * PecThumbnailScale fits the design extent into the 40 x 30 area at x 4, y 4 with one scale for
 * both axes. The drawer starts every image as that frame, then draws each segment key it receives
 * as a Bresenham line into the whole-design image and into its block's image. Pixels outside the
 * image are silently clipped.
 */
#include "platform/embroidery/codecs/pec_thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace embroidery {
namespace {

// The drawing area inside the frame, leaving a margin of two pixels to its inner edge.
constexpr int kAreaLeft = 4;
constexpr int kAreaTop = 4;
constexpr int kAreaWidth = 40;
constexpr int kAreaHeight = 30;

struct FrameRow {
  int row;
  int first;   // leftmost set pixel; the row is mirrored about the image's middle
  bool solid;  // every pixel from first to its mirror is set
};

// Top half of the rounded frame; rows 4 to 33 carry pixels 1 and 46.
constexpr FrameRow kFrameTop[] = {{1, 4, true}, {2, 3, false}, {3, 2, false}};

void set_pixel(PecThumbnail& image, int x, int y) {
  if (x < 0 || y < 0 || x >= kPecThumbnailWidth || y >= kPecThumbnailHeight) return;
  // Example: x 13, y 2 gives byte 2 * 6 + 1 = 13, bit 5.
  image[static_cast<std::size_t>(y * kPecThumbnailStride + x / 8)] |=
      static_cast<std::uint8_t>(1u << (x % 8));
}

void frame_row(PecThumbnail& image, int row, int first, bool solid) {
  const int last = kPecThumbnailWidth - 1 - first;
  if (solid) {
    for (int x = first; x <= last; ++x) set_pixel(image, x, row);
  } else {
    set_pixel(image, first, row);
    set_pixel(image, last, row);
  }
}

// Pixel tables of designs wider or taller than this are not made: the scale is used directly.
constexpr int kLargestPixelTable = 1 << 16;

std::vector<int> pixel_table(int first, int span, int (PecThumbnailScale::*pixel)(int) const,
                             const PecThumbnailScale& scale) {
  std::vector<int> table;
  // An empty table makes pixel_x and pixel_y fall back to the scale; entry i holds the pixel of
  // coordinate first + i.
  if (span < 0 || span >= kLargestPixelTable) return table;
  table.reserve(static_cast<std::size_t>(span) + 1);
  for (int offset = 0; offset <= span; ++offset) table.push_back((scale.*pixel)(first + offset));
  return table;
}

void draw_line(PecThumbnail& image, int x0, int y0, int x1, int y1) {
  if (x0 == x1 && y0 == y1) {  // most stitches are shorter than a pixel
    set_pixel(image, x0, y0);
    return;
  }
  const int dx = std::abs(x1 - x0);
  // dy is kept negative so one error term, dx + dy, tracks both axes; each pass steps x, y or both
  // until the end pixel is set.
  const int dy = -std::abs(y1 - y0);
  const int step_x = x0 < x1 ? 1 : -1;
  const int step_y = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  while (true) {
    set_pixel(image, x0, y0);
    if (x0 == x1 && y0 == y1) return;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x0 += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y0 += step_y;
    }
  }
}

}  // namespace

bool thumbnail_pixel(const PecThumbnail& image, int x, int y) {
  if (x < 0 || y < 0 || x >= kPecThumbnailWidth || y >= kPecThumbnailHeight) return false;
  return image[static_cast<std::size_t>(y * kPecThumbnailStride + x / 8)] >> (x % 8) & 1u;
}

PecThumbnail framed_thumbnail() {
  PecThumbnail image{};
  for (const FrameRow& row : kFrameTop) {
    frame_row(image, row.row, row.first, row.solid);
    // Each top row is mirrored to the bottom, so rows 1, 2 and 3 become rows 36, 35 and 34.
    frame_row(image, kPecThumbnailHeight - 1 - row.row, row.first, row.solid);
  }
  for (int row = 4; row <= kPecThumbnailHeight - 5; ++row) frame_row(image, row, 1, false);
  return image;
}

PecThumbnailScale::PecThumbnailScale(const RecordExtent& extent) {
  // A zero-width or zero-height extent divides by 1 instead of 0.
  const double span_x = std::max(extent.width(), 1);
  const double span_y = std::max(extent.height(), 1);
  // Example: an extent 200 wide and 100 high gives min(39/200, 29/100) = 0.195; the height then
  // spans 19.5 pixels, centred by an offset of 4 + 4.75.
  scale_ = std::min((kAreaWidth - 1) / span_x, (kAreaHeight - 1) / span_y);
  offset_x_ = kAreaLeft + ((kAreaWidth - 1) - extent.width() * scale_) / 2 - extent.min_x * scale_;
  offset_y_ = kAreaTop + ((kAreaHeight - 1) - extent.height() * scale_) / 2 - extent.min_y * scale_;
}

// Image 0 is the whole design and image k + 1 belongs to block k, each starting as the bare frame.
PecThumbnailDrawer::PecThumbnailDrawer(std::size_t block_count, const RecordExtent& extent)
    : images_(1 + block_count, framed_thumbnail()),
      scale_(extent),
      min_x_(extent.min_x),
      min_y_(extent.min_y),
      columns_(pixel_table(extent.min_x, extent.width(), &PecThumbnailScale::x, scale_)),
      rows_(pixel_table(extent.min_y, extent.height(), &PecThumbnailScale::y, scale_)) {}

void PecThumbnailDrawer::draw(std::uint64_t segment) {
  const int x0 = static_cast<int>(segment & 0xFF);
  const int y0 = static_cast<int>(segment >> 8 & 0xFF);
  const int x1 = static_cast<int>(segment >> 16 & 0xFF);
  const int y1 = static_cast<int>(segment >> 24 & 0xFF);
  const std::size_t block = segment >> 32;
  draw_line(images_.front(), x0, y0, x1, y1);
  // A block past the count given at construction draws only in the whole-design image.
  if (block + 1 < images_.size()) draw_line(images_[block + 1], x0, y0, x1, y1);
}

}  // namespace embroidery
