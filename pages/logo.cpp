// The logo of the page header, prepared once per run: decoded, laid on white, made at most
// 150 pixels on its longer side and re-encoded as a small JPEG that every page embeds.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/pdf_generator.h"
#include "platform/diagnostics.h"
#include "platform/image/image_decoder.h"
#include "platform/image/jpeg_encoder.h"
#include "platform/raster/flatten.h"
#include "platform/raster/lanczos_resampler.h"

namespace {

constexpr int kLogoLongestSide = 150;
constexpr int kLogoJpegQuality = 80;

std::vector<std::uint8_t> read_whole_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  if (file.bad()) throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  return bytes;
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

void PDFGenerator::_prepare_logo() {
  std::error_code missing;
  if (logo_path.empty() || !std::filesystem::exists(logo_path, missing)) return;
  std::vector<std::uint8_t> bytes;
  try {
    bytes = read_whole_file(logo_path);
  } catch (const std::exception& error) {
    write_diagnostic(std::string("Error preparing logo: ") + error.what());
    return;
  }
  try {
    _logo_reader.emplace(prepared_logo_jpeg(bytes));
    return;
  } catch (const std::exception&) {
    // The layout layer gets the file as it is and may still read it.
  }
  try {
    _logo_reader.emplace(std::move(bytes));
  } catch (const std::exception& error) {
    _logo_reader.reset();
    write_diagnostic(std::string("Error preparing logo: ") + error.what());
  }
}
