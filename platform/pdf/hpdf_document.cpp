#include "platform/pdf/hpdf_document.h"

#include <hpdf_conf.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/pdf/fallback_font.h"
#include "platform/pdf/pdf_error.h"
#include "platform/text/utf8.h"

namespace pdf {
namespace {

constexpr const char* kEncoding = "WinAnsiEncoding";
// Text in the fallback font is passed as UTF-8; libharu turns it into two-byte codes.
constexpr const char* kUnicodeEncoding = "UTF-8";
constexpr std::size_t kMessageSize = 160;
constexpr HPDF_UINT kBitsPerComponent = 8;

HPDF_ColorSpace color_space(int components) {
  return components == 1 ? HPDF_CS_DEVICE_GRAY : HPDF_CS_DEVICE_RGB;
}

void require_fits_libharu(std::size_t size) {
  if (size > std::numeric_limits<HPDF_UINT>::max()) throw PdfError("image too large to embed");
}

// libharu gives a font in its UTF-8 encoding a /ToUnicode map that is a copy of the encoding's
// own CMap, a CID range that a ToUnicode map cannot hold, so a reader cannot be sure which text
// the codes stand for (poppler warns about it). The codes are the characters' Unicode values, so
// the map is rewritten to say just that, for each character of the subset. libharu has no call
// for this: the map's stream is reached through the dictionary structures its headers declare.
std::string unicode_map(const std::set<char32_t>& characters) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  constexpr std::size_t kEntriesPerBlock = 100;  // the most a bfchar block may hold
  std::size_t written = 0;
  for (const char32_t character : characters) {
    if (written % kEntriesPerBlock == 0) {
      if (written > 0) map += "endbfchar\n";
      map += std::to_string(std::min(kEntriesPerBlock, characters.size() - written)) +
             " beginbfchar\n";
    }
    char entry[24];
    std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n", static_cast<unsigned>(character),
                  static_cast<unsigned>(character));
    map += entry;
    ++written;
  }
  if (written > 0) map += "endbfchar\n";
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

void replace_unicode_map(HPDF_Font font, const std::set<char32_t>& characters) {
  auto map = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(font, "ToUnicode", HPDF_OCLASS_DICT));
  if (map == nullptr || map->stream == nullptr) return;
  HPDF_Stream stream = HPDF_MemStream_New(map->mmgr, HPDF_STREAM_BUF_SIZ);
  if (stream == nullptr) return;
  HPDF_Stream_WriteStr(stream, unicode_map(characters).c_str());
  HPDF_Stream_Free(map->stream);
  map->stream = stream;
  for (const char* key : {"Type", "CMapName", "CIDSystemInfo", "WMode"}) {
    HPDF_Dict_RemoveElement(map, key);
  }
}

}  // namespace

HpdfDocument::HpdfDocument(std::set<char32_t> fallback_characters)
    : errors_(std::make_unique<ErrorRecord>()),
      fallback_characters_(std::move(fallback_characters)) {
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

HPDF_Font HpdfDocument::fallback_font(std::string_view utf8) {
  bool complete = true;
  for (std::size_t at = 0; at < utf8.size();) {
    const text::DecodedCharacter character = text::decode_utf8_at(utf8, at);
    at += character.length;
    if (fallback_characters_.count(character.code_point) != 0) continue;
    missing_characters_.insert(character.code_point);
    complete = false;
  }
  if (!complete) return nullptr;
  if (fallback_font_ == nullptr) fallback_font_ = load_fallback_font();
  return fallback_font_;
}

std::set<char32_t> HpdfDocument::needed_fallback_characters() const {
  std::set<char32_t> needed = fallback_characters_;
  needed.insert(missing_characters_.begin(), missing_characters_.end());
  return needed;
}

// libharu reads a TrueType font only from a file, which it keeps open to copy the glyphs from
// when the document is written; the file is removed as soon as it is open.
HPDF_Font HpdfDocument::load_fallback_font() {
  const FallbackFont* fallback = FallbackFont::instance();
  if (fallback == nullptr) throw PdfError("the fallback font is not available");
  const std::vector<std::uint8_t> subset = fallback->subset(fallback_characters_);
  std::string path = (std::filesystem::temp_directory_path() / "stitchworks-font-XXXXXX").string();
  const int descriptor = ::mkstemp(path.data());
  if (descriptor < 0) throw PdfError("cannot write the font for other scripts: " + path);
  const bool written =
      ::write(descriptor, subset.data(), subset.size()) == static_cast<ssize_t>(subset.size());
  ::close(descriptor);
  const char* name = nullptr;
  if (written) {
    HPDF_UseUTFEncodings(document_);
    name = HPDF_LoadTTFontFromFile(document_, path.c_str(), HPDF_TRUE);
  }
  ::unlink(path.c_str());
  if (!written) throw PdfError("cannot write the font for other scripts: " + path);
  check("loading the font for other scripts");
  HPDF_Font font = HPDF_GetFont(document_, name, kUnicodeEncoding);
  check("loading the font for other scripts");
  replace_unicode_map(font, fallback_characters_);
  check("mapping the font for other scripts to its text");
  return font;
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
