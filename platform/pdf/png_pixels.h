#pragma once
// Decodes a PNG file into the raw pixels and alpha plane a document embeds. The packaged libharu
// would store a PNG's alpha uncompressed, so we decode PNGs ourselves and hand libharu raw
// planes, which it compresses.

#include <cstdint>
#include <span>

#include "platform/pdf/image_source.h"

namespace pdf {

// The largest image we decode, in pixels: a limit on what a hostile size field can make us
// allocate (a 1 Gpx claim would otherwise ask for 4 GB).
inline constexpr std::uint64_t kMaxPngPixels = std::uint64_t{1} << 26;

// Grey files stay grey, colour files become RGB; the alpha plane is kept only where some pixel
// is not opaque. Throws PdfError for bytes that are not a complete, readable PNG, that exceed
// kMaxPngPixels, or whose header claims more pixels than the file's data could hold.
ImageSource decode_png(std::span<const std::uint8_t> bytes);

bool looks_like_png(std::span<const std::uint8_t> bytes);

}  // namespace pdf
