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

// The whole design first, then one image per colour block, all at one scale: `records` are in
// stream coordinates within `extent`, sewn stitches are drawn as lines.
std::vector<PecThumbnail> build_pec_thumbnails(std::span<const PecRecord> records,
                                               std::size_t block_count, const RecordExtent& extent);

}  // namespace embroidery
