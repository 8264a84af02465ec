#pragma once
// The font for the characters the standard fonts lack: Japanese, Chinese and Korean, Cyrillic,
// Greek and the rest of what WenQuanYi Micro Hei (Debian's fonts-wqy-microhei, a TrueType font)
// covers in the Basic Multilingual Plane. A document embeds a subset of it holding only the
// characters it draws, and only when it draws one; text the standard fonts hold never touches
// it. The font and HarfBuzz are loaded once per process, the first time they are needed, and only
// read afterwards, so any thread may use the one instance.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pdf {

class FallbackFont {
 public:
  // The process's instance, or null when the font or HarfBuzz cannot be loaded (said once on
  // standard error); such characters then show as '?', as the standard fonts have them.
  static const FallbackFont* instance();

  bool covers(char32_t code_point) const;
  // The advance of a covered character in 1/1000 of the font size, cut to a whole number as
  // the PDF's width table has it.
  int advance(char32_t code_point) const;
  // A TrueType font holding the glyphs of these characters (and the font's "missing" glyph);
  // throws PdfError when HarfBuzz cannot make it.
  std::vector<std::uint8_t> subset(const std::set<char32_t>& code_points) const;

  ~FallbackFont();
  FallbackFont(const FallbackFont&) = delete;
  FallbackFont& operator=(const FallbackFont&) = delete;

 private:
  struct Handles;  // HarfBuzz's objects, kept out of this header

  static std::unique_ptr<const Handles> open(const std::string& path);
  explicit FallbackFont(const std::string& path);

  std::unique_ptr<const Handles> handles_;
};

}  // namespace pdf
