// The logo of the page header, prepared once per run: read (a regular image file of a few
// megabytes at most), decoded, laid on white, made at most 150 pixels on its longer side and
// re-encoded as a small JPEG that every page embeds. A logo that does not decode is left out:
// embedded as it came, it would make every PDF of the run unreadable.
#include "pages/logo.h"

#include <filesystem>

#include "platform/diagnostics.h"
#include "platform/files/whole_files.h"
#include "platform/image/image_decoder.h"
#include "platform/image/jpeg_encoder.h"
#include "platform/raster/flatten.h"
#include "platform/raster/lanczos_resampler.h"

namespace pages {
namespace {

constexpr int kLogoLongestSide = 150;
constexpr int kLogoJpegQuality = 80;
// Far more than any logo needs; a larger file is read no further.
constexpr std::size_t kLargestLogoMegabytes = 16;
constexpr std::size_t kLargestLogoBytes = kLargestLogoMegabytes * 1024 * 1024;

// The logo file's bytes. Throws, with a message for the user, for anything but a regular file
// of at most kLargestLogoBytes whose first bytes are those of a picture format we decode.
std::vector<std::uint8_t> read_logo_file(const std::string& path) {
  using Reason = files::FileReadError::Reason;
  try {
    return files::read_regular_file(path, kLargestLogoBytes, [](auto first_bytes) {
      if (!image::has_image_signature(first_bytes))
        throw image::ImageDecodeError(image::kNotAnImage);
    });
  } catch (const files::FileReadError& error) {
    if (error.reason() == Reason::kNotRegular)
      throw std::runtime_error(path + " is not a regular file");
    if (error.reason() == Reason::kTooLarge) {
      throw std::runtime_error(path + " is larger than " + std::to_string(kLargestLogoMegabytes) +
                               " MB");
    }
    throw;
  }
}

// The logo as an opaque RGB JPEG: transparency of an RGBA picture flattened on white, other modes
// taken as their colours; shrunk, never enlarged. Throws when the picture cannot be decoded or
// encoded.
std::vector<std::uint8_t> prepared_logo_jpeg(const std::vector<std::uint8_t>& bytes) {
  image::DecodedImage decoded = image::decode_image(bytes);
  raster::RgbaCanvas logo = std::move(decoded.pixels);
  if (decoded.mode == image::SourceMode::kRgba) raster::flatten_on_white(logo);
  const int longer = std::max(logo.width(), logo.height());
  if (longer > kLogoLongestSide) {
    const double scale = static_cast<double>(kLogoLongestSide) / longer;
    const int width = std::max(1, static_cast<int>(logo.width() * scale));
    const int height = std::max(1, static_cast<int>(logo.height() * scale));
    logo = raster::resample_lanczos(logo, width, height);
  }
  return image::encode_jpeg(logo, {.quality = kLogoJpegQuality, .optimize_coding = true});
}

}  // namespace

std::optional<pdf::ImageReader> prepared_logo(const std::string& logo_path) {
  std::error_code missing;
  if (logo_path.empty() || !std::filesystem::exists(logo_path, missing)) return std::nullopt;
  try {
    return pdf::ImageReader(prepared_logo_jpeg(read_logo_file(logo_path)));
  } catch (const std::exception& error) {
    platform::write_diagnostic(std::string("Error preparing logo: ") + error.what());
    return std::nullopt;
  }
}

}  // namespace pages
