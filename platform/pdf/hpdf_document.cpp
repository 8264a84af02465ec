#include "platform/pdf/hpdf_document.h"

#include <cstdio>
#include <limits>
#include <string>

#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

constexpr const char* kEncoding = "WinAnsiEncoding";
constexpr std::size_t kMessageSize = 160;
constexpr HPDF_UINT kBitsPerComponent = 8;

HPDF_ColorSpace color_space(int components) {
  return components == 1 ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB;
}

void require_fits_libharu(std::size_t size) {
  if (size > std::numeric_limits<HPDF_UINT>::max()) throw PdfError("image too large to embed");
}

}  // namespace

HpdfDocument::HpdfDocument() : errors_(std::make_unique<ErrorRecord>()) {
  document_ = HPDF_New(record_error, errors_.get());
  if (document_ == nullptr) throw PdfError("cannot start a PDF document");
  HPDF_SetCompressionMode(document_, HPDF_COMP_ALL);
  check("setting up the document");
}

HpdfDocument::~HpdfDocument() {
  HPDF_Free(document_);
}

void HpdfDocument::record_error(HPDF_STATUS error, HPDF_STATUS detail, void* user_data) {
  auto* record = static_cast<ErrorRecord*>(user_data);
  if (record->error != HPDF_OK) return;  // the first error is the cause; later ones follow it
  record->error = error;
  record->detail = detail;
}

void HpdfDocument::throw_error(const char* action) {
  char message[kMessageSize];
  std::snprintf(message, sizeof message, "PDF drawing failed while %s (libharu error 0x%04X, %u)",
                action, static_cast<unsigned>(errors_->error),
                static_cast<unsigned>(errors_->detail));
  *errors_ = ErrorRecord{};
  HPDF_ResetError(document_);
  throw PdfError(message);
}

HPDF_Page HpdfDocument::add_page(double width, double height) {
  HPDF_Page page = HPDF_AddPage(document_);
  if (page != nullptr) {
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(width));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(height));
  }
  check("adding a page");
  return page;
}

HPDF_Font HpdfDocument::font(StandardFont font) {
  HPDF_Font& loaded = fonts_[static_cast<std::size_t>(font)];
  if (loaded == nullptr) {
    loaded = HPDF_GetFont(document_, font_name(font), kEncoding);
    check("loading a font");
  }
  return loaded;
}

HPDF_Image HpdfDocument::image(const std::shared_ptr<const ImageSource>& source) {
  for (const auto& [known, loaded] : images_) {
    if (known == source) return loaded;
  }
  HPDF_Image loaded = load_image(*source);
  images_.emplace_back(source, loaded);
  return loaded;
}

HPDF_Image HpdfDocument::load_image(const ImageSource& source) {
  require_fits_libharu(source.bytes.size());
  if (source.encoding == ImageEncoding::jpeg) {
    // Embedded unchanged: the file's own compression is kept.
    HPDF_Image image = HPDF_LoadJpegImageFromMem(document_, source.bytes.data(),
                                                 static_cast<HPDF_UINT>(source.bytes.size()));
    check("embedding a JPEG image");
    return image;
  }
  const auto width = static_cast<HPDF_UINT>(source.width);
  const auto height = static_cast<HPDF_UINT>(source.height);
  HPDF_Image image = HPDF_LoadRawImageFromMem(document_, source.bytes.data(), width, height,
                                              color_space(source.components), kBitsPerComponent);
  check("embedding an image");
  if (!source.alpha.empty()) {
    HPDF_Image mask = HPDF_LoadRawImageFromMem(document_, source.alpha.data(), width, height,
                                               HPDF_CS_DEVICE_GRAY, kBitsPerComponent);
    check("embedding an image's transparency");
    HPDF_Image_AddSMask(image, mask);
    check("attaching an image's transparency");
  }
  return image;
}

std::vector<std::uint8_t> HpdfDocument::save() {
  HPDF_SaveToStream(document_);
  check("writing the document");
  std::vector<std::uint8_t> bytes(HPDF_GetStreamSize(document_));
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
  const HPDF_STATUS status = HPDF_ReadFromStream(document_, bytes.data(), &size);
  // Reading the whole stream ends on its end, which libharu reports as an error.
  if (status == HPDF_STREAM_EOF && errors_->error == HPDF_STREAM_EOF) {
    *errors_ = ErrorRecord{};
    HPDF_ResetError(document_);
  }
  check("reading the written document");
  if (size != bytes.size()) throw PdfError("PDF document was cut short while writing");
  return bytes;
}

}  // namespace pdf
