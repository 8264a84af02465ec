#pragma once
// Decoding of a picture file from memory, the format told by its first bytes: JPEG, PNG, GIF (the
// first frame) or BMP. A file cut short decodes as far as its data goes: rows that never arrived
// are left as the format's decoder leaves them (grey for JPEG, zero for PNG, the background colour
// for GIF, black for BMP).

#include <cstdint>
#include <span>

#include "platform/image/decoded_image.h"

namespace image {

// Throws ImageDecodeError for data of no known format, or that its format's decoder refuses.
DecodedImage decode_image(std::span<const std::uint8_t> bytes);

// Whether the first bytes of a file are those of a format decode_image reads.
bool has_image_signature(std::span<const std::uint8_t> first_bytes);

// What decode_image says of data without such a signature.
inline constexpr const char* kNotAnImage = "not a JPEG, PNG, GIF or BMP image";

DecodedImage decode_jpeg(std::span<const std::uint8_t> bytes);
DecodedImage decode_png(std::span<const std::uint8_t> bytes);
DecodedImage decode_gif(std::span<const std::uint8_t> bytes);
DecodedImage decode_bmp(std::span<const std::uint8_t> bytes);

}  // namespace image
