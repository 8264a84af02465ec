/*
 * Opens one face of a font collection through the HarfBuzz function table and keeps face and font
 * for the life of the process; instance opens it on first use. covers tells whether a character
 * has a real glyph, advance gives its width in thousandths of an em, and subset builds font bytes
 * with only the given characters. If the file cannot be opened, instance writes a diagnostic and
 * returns null, so callers must test for it.
 */
#include "platform/pdf/fallback_font.h"

#include <exception>
#include <memory>

#include "platform/diagnostics.h"
#include "platform/pdf/harfbuzz_functions.h"
#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

// Face 0 of the collection is the proportional face; face 1 is its monospaced twin.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
constexpr unsigned kFaceIndex = 0;
constexpr int kFallbackUnitsPerEm = 1000;
// libharu's text encoding reaches no further than the Basic Multilingual Plane.
constexpr char32_t kLastCodePoint = 0xFFFF;

}  // namespace

// The face and font live as long as the process: the one instance is never released before it
// ends.
struct FallbackFont::Handles {
  const HarfBuzzFunctions& harfbuzz;
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  unsigned units_per_em = 0;
};

std::unique_ptr<const FallbackFont::Handles> FallbackFont::open(const std::string& path) {
  const HarfBuzzFunctions& harfbuzz = harfbuzz_functions();
  hb_blob_t* blob = harfbuzz.blob_create_from_file_or_fail(path.c_str());
  if (blob == nullptr) throw PdfError("cannot read the font " + path);
  hb_face_t* face = harfbuzz.face_create(blob, kFaceIndex);
  harfbuzz.blob_destroy(blob);
  // A face without glyphs or with zero units per em is refused; zero would make advance divide by
  // zero.
  const unsigned units_per_em = harfbuzz.face_get_upem(face);
  if (harfbuzz.face_get_glyph_count(face) == 0 || units_per_em == 0) {
    harfbuzz.face_destroy(face);
    throw PdfError("no usable font in " + path);
  }
  hb_font_t* font = harfbuzz.font_create(face);
  // Made immutable once it is complete, so its settings cannot change while covers and advance
  // read it.
  harfbuzz.font_make_immutable(font);
  return std::make_unique<const Handles>(Handles{harfbuzz, face, font, units_per_em});
}

FallbackFont::FallbackFont(const std::string& path) : handles_(open(path)) {}

FallbackFont::~FallbackFont() = default;

const FallbackFont* FallbackFont::instance() {
  // The static local is initialised once; a failure stores null, and the file is never tried
  // again.
  static const std::unique_ptr<const FallbackFont> font = []() -> std::unique_ptr<FallbackFont> {
    try {
      return std::unique_ptr<FallbackFont>(new FallbackFont(kFontPath));
    } catch (const std::exception& failure) {
      platform::write_diagnostic(
          std::string("Characters beyond the standard fonts will show as '?': ") + failure.what());
      return nullptr;
    }
  }();
  return font.get();
}

bool FallbackFont::covers(char32_t code_point) const {
  hb_codepoint_t glyph = 0;
  // Code points past the BMP are never looked up, and glyph 0 counts as missing even when the
  // lookup succeeds.
  return code_point <= kLastCodePoint &&
         handles_->harfbuzz.font_get_nominal_glyph(handles_->font, code_point, &glyph) &&
         glyph != 0;
}

int FallbackFont::advance(char32_t code_point) const {
  hb_codepoint_t glyph = 0;
  // A failed lookup leaves glyph at 0, so glyph 0's advance is returned.
  handles_->harfbuzz.font_get_nominal_glyph(handles_->font, code_point, &glyph);
  const hb_position_t units = handles_->harfbuzz.font_get_glyph_h_advance(handles_->font, glyph);
  // Widened to long before multiplying; 1229 units in a 2048-unit em gives 1229000 / 2048 = 600,
  // truncated.
  return static_cast<int>(static_cast<long>(units) * kFallbackUnitsPerEm /
                          static_cast<long>(handles_->units_per_em));
}

std::vector<std::uint8_t> FallbackFont::subset(const std::set<char32_t>& code_points) const {
  const HarfBuzzFunctions& harfbuzz = handles_->harfbuzz;
  hb_subset_input_t* input = harfbuzz.subset_input_create_or_fail();
  if (input == nullptr) throw PdfError("cannot start a font subset");
  hb_set_t* unicodes = harfbuzz.subset_input_unicode_set(input);
  for (const char32_t code_point : code_points) harfbuzz.set_add(unicodes, code_point);
  // Hinting only helps screens at small sizes; without it the subset is about a third smaller.
  harfbuzz.subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING);
  hb_face_t* subset = harfbuzz.subset_or_fail(handles_->face, input);
  // The input is released before the result is tested, so it is not leaked when the throw below is
  // taken.
  harfbuzz.subset_input_destroy(input);
  if (subset == nullptr)
    throw PdfError("cannot make a subset of the font " + std::string(kFontPath));
  hb_blob_t* blob = harfbuzz.face_reference_blob(subset);
  unsigned length = 0;
  const char* data = harfbuzz.blob_get_data(blob, &length);
  // The bytes are copied out because data points into the blob, which is released on the next
  // line.
  std::vector<std::uint8_t> bytes(data, data + length);
  harfbuzz.blob_destroy(blob);
  harfbuzz.face_destroy(subset);
  return bytes;
}

}  // namespace pdf
