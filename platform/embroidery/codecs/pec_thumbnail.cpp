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

// Maps stream coordinates onto the drawing area with one scale for both axes, centred.
class ThumbnailScale {
 public:
  explicit ThumbnailScale(const RecordExtent& extent) {
    const double span_x = std::max(extent.width(), 1);
    const double span_y = std::max(extent.height(), 1);
    scale_ = std::min((kAreaWidth - 1) / span_x, (kAreaHeight - 1) / span_y);
    offset_x_ =
        kAreaLeft + ((kAreaWidth - 1) - extent.width() * scale_) / 2 - extent.min_x * scale_;
    offset_y_ =
        kAreaTop + ((kAreaHeight - 1) - extent.height() * scale_) / 2 - extent.min_y * scale_;
  }
  // Every record lies within the extent, so pixels are never negative and adding a half rounds.
  int x(int design_x) const { return static_cast<int>(offset_x_ + design_x * scale_ + 0.5); }
  int y(int design_y) const { return static_cast<int>(offset_y_ + design_y * scale_ + 0.5); }

 private:
  double scale_ = 1;
  double offset_x_ = 0;
  double offset_y_ = 0;
};

void draw_line(PecThumbnail& image, int x0, int y0, int x1, int y1) {
  if (x0 == x1 && y0 == y1) {  // most stitches are shorter than a pixel
    set_pixel(image, x0, y0);
    return;
  }
  const int dx = std::abs(x1 - x0);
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
    frame_row(image, kPecThumbnailHeight - 1 - row.row, row.first, row.solid);
  }
  for (int row = 4; row <= kPecThumbnailHeight - 5; ++row) frame_row(image, row, 1, false);
  return image;
}

std::vector<PecThumbnail> build_pec_thumbnails(std::span<const PecRecord> records,
                                               std::size_t block_count,
                                               const RecordExtent& extent) {
  std::vector<PecThumbnail> images(1 + block_count, framed_thumbnail());
  const ThumbnailScale scale(extent);
  int previous_x = 0;
  int previous_y = 0;
  bool sewing = false;  // the previous record was a sewn stitch, so a line joins them
  // At thumbnail scale a dense fill draws the same few pixel segments over and over (a satin
  // zigzag goes back and forth between two pixels): a segment equal to the last one drawn in
  // the same colour, either way round, changes nothing and is skipped.
  struct Segment {
    int x0, y0, x1, y1;
    std::uint32_t block;
    bool same_as(const Segment& other) const {
      if (block != other.block) return false;
      return (x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1) ||
             (x0 == other.x1 && y0 == other.y1 && x1 == other.x0 && y1 == other.y0);
    }
  };
  Segment last_drawn{-1, -1, -1, -1, 0};
  for (const PecRecord& record : records) {
    // Only a stitch draws, and only a stitch is joined to the one before it.
    sewing = sewing && record.command == STITCH;
    if (record.command != STITCH) continue;
    const int x = scale.x(record.x);
    const int y = scale.y(record.y);
    const Segment segment{sewing ? previous_x : x, sewing ? previous_y : y, x, y, record.block};
    if (!segment.same_as(last_drawn)) {
      draw_line(images.front(), segment.x0, segment.y0, x, y);
      if (std::size_t{record.block} + 1 < images.size())
        draw_line(images[record.block + 1], segment.x0, segment.y0, x, y);
      last_drawn = segment;
    }
    sewing = true;
    previous_x = x;
    previous_y = y;
  }
  return images;
}

}  // namespace embroidery
