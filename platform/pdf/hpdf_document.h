#pragma once
// One libharu document, owned by one build on one thread. It loads each standard font and each
// image into the document once and hands out the same handle on every later page.
//
// Characters the standard fonts lack are drawn in a subset of the fallback font that holds
// exactly the characters the document needs, which are only known once every page is drawn.
// So a document is made without the subset first: it notes each such character its text asks
// for and draws none of them. A document that noted any is drawn again, made with all of them
// (see DocumentTemplate); a document whose text the standard fonts hold is made once and never
// holds the fallback font.
//
// libharu reports errors through a C callback; throwing from it would unwind through C frames.
// The callback only records the first error, and `check` turns it into a PdfError once the
// libharu call has returned.

#include <hpdf.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pdf/image_source.h"
#include "platform/pdf/standard_font.h"

namespace pdf {

class HpdfDocument {
 public:
  // `fallback_characters`: the characters the fallback font's subset is to hold.
  explicit HpdfDocument(std::set<char32_t> fallback_characters = {});
  ~HpdfDocument();
  HpdfDocument(const HpdfDocument&) = delete;
  HpdfDocument& operator=(const HpdfDocument&) = delete;

  HPDF_Page add_page(double width, double height);
  HPDF_Font font(StandardFont font);
  HPDF_Image image(const std::shared_ptr<const ImageSource>& source);
  // The fallback font for drawing this text, or null when the subset lacks one of its
  // characters (which are then noted).
  HPDF_Font fallback_font(std::string_view utf8);
  // Whether text asked for characters the subset lacks: the document must be drawn again.
  bool lacks_fallback_characters() const { return !missing_characters_.empty(); }
  // The characters the subset holds, and those text asked for in vain.
  std::set<char32_t> needed_fallback_characters() const;

  // The finished PDF. Nothing may be drawn afterwards.
  std::vector<std::uint8_t> save();

  // Throws PdfError if libharu has reported an error since the last check, naming `action`.
  void check(const char* action) {
    if (errors_->error != HPDF_OK) throw_error(action);
  }

 private:
  struct ErrorRecord {
    HPDF_STATUS error = HPDF_OK;
    HPDF_STATUS detail = HPDF_OK;
  };

  static void record_error(HPDF_STATUS error, HPDF_STATUS detail, void* user_data);
  [[noreturn]] void throw_error(const char* action);
  HPDF_Image load_image(const ImageSource& source);
  HPDF_Font load_fallback_font();

  // On the heap so that the address given to libharu stays put.
  std::unique_ptr<ErrorRecord> errors_;
  HPDF_Doc document_ = nullptr;
  std::array<HPDF_Font, kStandardFontCount> fonts_{};
  // Holding the source keeps its address from being reused by another image during the build.
  std::vector<std::pair<std::shared_ptr<const ImageSource>, HPDF_Image>> images_;
  std::set<char32_t> fallback_characters_;
  std::set<char32_t> missing_characters_;
  HPDF_Font fallback_font_ = nullptr;
};

}  // namespace pdf
