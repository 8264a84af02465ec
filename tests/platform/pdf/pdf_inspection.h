#pragma once
// Reads our PDFs back with independent tools (poppler-utils, qpdf) for tests: what a reader of
// the page sees, not what our code meant to write.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/raster/decode_png.h"

namespace pdf::testing {

struct CommandResult {
  int exit_status = -1;
  std::string output;  // standard output only
};

// Runs a shell command line; quote paths with `quoted`.
CommandResult run_command(const std::string& command);
std::string quoted(const std::filesystem::path& path);

// A word as pdftotext -bbox reports it, with y turned to PDF coordinates (up from the bottom).
struct PlacedWord {
  int page = 0;  // from 1
  std::string text;
  double left = 0.0;
  double right = 0.0;
  double bottom = 0.0;  // of the word's box, below the baseline
  double top = 0.0;
};

// poppler puts a Helvetica word's box 0.718 of the size above the baseline.
inline constexpr double kAscent = 0.718;
inline double baseline_of(const PlacedWord& word, double size) {
  return word.top - kAscent * size;
}

std::vector<PlacedWord> placed_words(const std::filesystem::path& pdf);
// The words of one page, in reading order.
std::vector<std::string> page_words(const std::vector<PlacedWord>& words, int page);
// The first word with this text; fails the test when there is none.
PlacedWord find_word(const std::vector<PlacedWord>& words, const std::string& text);

struct FontRow {
  std::string name;
  std::string type;
  std::string encoding;
  bool embedded = false;
};
std::vector<FontRow> pdf_fonts(const std::filesystem::path& pdf);

struct ImageRow {
  int page = 0;
  std::string type;  // "image" or "smask"
  int width = 0;
  int height = 0;
  std::string encoding;  // "jpeg", "image", ...
  std::string ratio;     // compressed size against raw, e.g. "3.5%"
  int object = 0;        // the image's object number
};
std::vector<ImageRow> pdf_images(const std::filesystem::path& pdf);

int page_count(const std::filesystem::path& pdf);
// The content stream of one page (from 1), decompressed by qpdf; empty when there is none.
std::string page_content(const std::filesystem::path& pdf, int page);
// The dictionary of one page's content stream as stored, e.g. "<< /Filter /FlateDecode ... >>".
std::string page_content_dictionary(const std::filesystem::path& pdf, int page);
// Whether qpdf --check finds the file sound.
bool qpdf_check(const std::filesystem::path& pdf);
// pdftotext of the whole file, laid out.
std::string pdf_text(const std::filesystem::path& pdf);
// The images placed on one page, as pdfimages extracts and decodes them, in drawing order.
std::vector<raster::testing::DecodedPng> page_images(const std::filesystem::path& pdf, int page);
// Renders one page with pdftoppm at `dpi` and decodes it.
raster::testing::DecodedPng render_page(const std::filesystem::path& pdf, int page, int dpi);

}  // namespace pdf::testing
