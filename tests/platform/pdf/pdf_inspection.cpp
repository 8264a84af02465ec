/*
 * Runs the poppler-utils and qpdf command-line tools through a shell pipe and parses their text
 * output into the header's structs. run_command is the single path to the tools. Every other
 * function builds a command line from quoted paths, runs it, and turns the captured standard
 * output into words, font or image rows, a page count, a content stream or a dictionary. A tool
 * that fails is reported with non-fatal EXPECT checks rather than exceptions, so callers receive
 * empty or partial results and the test goes on. page_images and render_page write temporary files
 * next to the input PDF.
 */
#include "tests/platform/pdf/pdf_inspection.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace pdf::testing {
namespace {

// The five entities are replaced one after another, with "&amp;" last so that "&amp;lt;" ends as
// "&lt;", not "<". Each replacement is one character long, so advancing by one skips exactly what
// was inserted.
std::string decode_entities(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    std::size_t position = 0;
    while ((position = text.find(entity, position)) != std::string::npos) {
      text.replace(position, std::string(entity).size(), character);
      position += 1;
    }
  }
  return text;
}

// getline removes each newline, and a final newline does not add an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// popen runs the line through /bin/sh, and all of standard output is read to end of file before
// pclose waits for the child. exit_status stays -1 when popen fails or when the child did not exit
// normally, for example when it was killed by a signal.
CommandResult run_command(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    result.output.append(buffer, count);
  const int status = ::pclose(pipe);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Single quotes make the shell take spaces and other special characters in the path literally.
std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

// pdftotext -bbox prints one page element and one word element per line, with y measured down from
// the page top. Each y is flipped against that page's height. Example: on a 300 pt page, yMin 20
// gives top 280.
std::vector<PlacedWord> placed_words(const std::filesystem::path& pdf) {
  const CommandResult result = run_command("pdftotext -bbox " + quoted(pdf) + " - 2>/dev/null");
  EXPECT_EQ(result.exit_status, 0) << "pdftotext failed on " << pdf;
  static const std::regex page_pattern(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const std::regex word_pattern(
      R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">(.*)</word>)re");
  std::vector<PlacedWord> words;
  // The counter starts at 0 and rises at each page element, so words on the first page carry page
  // 1.
  int page = 0;
  double page_height = 0.0;
  for (const std::string& line : lines_of(result.output)) {
    std::smatch match;
    if (std::regex_search(line, match, page_pattern)) {
      ++page;
      page_height = std::stod(match[2]);
    } else if (std::regex_search(line, match, word_pattern)) {
      // Group 5 is the word text as escaped by pdftotext; groups 1 to 4 are xMin, yMin, xMax and
      // yMax.
      words.push_back({page, decode_entities(match[5]), std::stod(match[1]), std::stod(match[3]),
                       page_height - std::stod(match[4]), page_height - std::stod(match[2])});
    }
  }
  return words;
}

std::vector<std::string> page_words(const std::vector<PlacedWord>& words, int page) {
  std::vector<std::string> texts;
  for (const PlacedWord& word : words) {
    if (word.page == page) texts.push_back(word.text);
  }
  return texts;
}

PlacedWord find_word(const std::vector<PlacedWord>& words, const std::string& text) {
  for (const PlacedWord& word : words) {
    if (word.text == text) return word;
  }
  // ADD_FAILURE does not stop the test; the default word returned has page 0 and empty text.
  ADD_FAILURE() << "no word \"" << text << "\" in the PDF";
  return {};
}

std::vector<FontRow> pdf_fonts(const std::filesystem::path& pdf) {
  const CommandResult result = run_command("pdffonts " + quoted(pdf) + " 2>/dev/null");
  EXPECT_EQ(result.exit_status, 0);
  std::vector<FontRow> fonts;
  const std::vector<std::string> lines = lines_of(result.output);
  // Two header lines, then: name, type (two words: "Type 1"), encoding, emb, sub, uni, object ID.
  for (std::size_t index = 2; index < lines.size(); ++index) {
    std::istringstream fields(lines[index]);
    FontRow row;
    std::string type_number, embedded;
    // pdffonts prints the type as two tokens, such as "Type" and "1", which the next line joins
    // again.
    fields >> row.name >> row.type >> type_number >> row.encoding >> embedded;
    row.type += " " + type_number;
    row.embedded = embedded == "yes";
    fonts.push_back(row);
  }
  return fonts;
}

std::vector<ImageRow> pdf_images(const std::filesystem::path& pdf) {
  const CommandResult result = run_command("pdfimages -list " + quoted(pdf) + " 2>/dev/null");
  EXPECT_EQ(result.exit_status, 0);
  std::vector<ImageRow> images;
  const std::vector<std::string> lines = lines_of(result.output);
  // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
  for (std::size_t index = 2; index < lines.size(); ++index) {
    std::istringstream fields(lines[index]);
    ImageRow row;
    std::string number, color, components, bits, interpolate, generation, xppi, yppi, size;
    fields >> row.page >> number >> row.type >> row.width >> row.height >> color >> components >>
        bits >> row.encoding >> interpolate >> row.object >> generation >> xppi >> yppi >> size >>
        row.ratio;
    images.push_back(row);
  }
  return images;
}

int page_count(const std::filesystem::path& pdf) {
  const CommandResult result = run_command("qpdf --show-npages " + quoted(pdf) + " 2>/dev/null");
  EXPECT_EQ(result.exit_status, 0) << "qpdf cannot count the pages of " << pdf;
  // std::stoi stops at the trailing newline of qpdf's output; -1 marks a failed run.
  return result.exit_status == 0 ? std::stoi(result.output) : -1;
}

// In --qdf mode qpdf writes uncompressed objects and marks each page's content object with a
// comment. The stream body lies between "stream\n" (7 characters, skipped by begin + 7) and
// "\nendstream".
std::string page_content(const std::filesystem::path& pdf, int page) {
  const CommandResult result =
      run_command("qpdf --qdf --object-streams=disable " + quoted(pdf) + " - 2>/dev/null");
  EXPECT_EQ(result.exit_status, 0) << "qpdf failed on " << pdf;
  const std::string marker = "%% Contents for page " + std::to_string(page) + "\n";
  const std::size_t object = result.output.find(marker);
  if (object == std::string::npos) return {};
  const std::size_t begin = result.output.find("stream\n", object);
  const std::size_t end = result.output.find("\nendstream", begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return result.output.substr(begin + 7, end - begin - 7);
}

// --show-pages lists each page's object and then its content objects. The regex captures the first
// content object number, and --show-object prints that object's dictionary. The result is empty
// when the page line is not found.
std::string page_content_dictionary(const std::filesystem::path& pdf, int page) {
  const CommandResult pages = run_command("qpdf --show-pages " + quoted(pdf) + " 2>/dev/null");
  const std::regex page_line("page " + std::to_string(page) +
                             R"re(: \d+ \d+ R\n\s+content:\n?\s+(\d+) \d+ R)re");
  std::smatch match;
  if (!std::regex_search(pages.output, match, page_line)) return {};
  return run_command("qpdf --show-object=" + match[1].str() + " " + quoted(pdf) + " 2>/dev/null")
      .output;
}

bool qpdf_check(const std::filesystem::path& pdf) {
  return run_command("qpdf --check " + quoted(pdf) + " >/dev/null 2>&1").exit_status == 0;
}

std::string pdf_text(const std::filesystem::path& pdf) {
  return run_command("pdftotext -layout " + quoted(pdf) + " - 2>/dev/null").output;
}

// pdfimages writes image-NNN.png files into a folder beside the PDF. Zero-padded names make the
// sort follow extraction order. The folder is removed once every file has been decoded.
std::vector<raster::testing::DecodedPng> page_images(const std::filesystem::path& pdf, int page) {
  const std::filesystem::path folder = pdf.string() + "-images";
  std::filesystem::create_directories(folder);
  const std::string page_text = std::to_string(page);
  const CommandResult result =
      run_command("pdfimages -png -f " + page_text + " -l " + page_text + " " + quoted(pdf) + " " +
                  quoted(folder / "image") + " 2>/dev/null");
  EXPECT_EQ(result.exit_status, 0) << "pdfimages failed on " << pdf;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry);
  std::sort(files.begin(), files.end());  // image-000.png, image-001.png, ...
  std::vector<raster::testing::DecodedPng> images;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    images.push_back(raster::testing::decode_png(
        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}));
  }
  std::filesystem::remove_all(folder);
  return images;
}

raster::testing::DecodedPng render_page(const std::filesystem::path& pdf, int page, int dpi) {
  const std::filesystem::path prefix = pdf.string() + "-render";
  const std::string page_text = std::to_string(page);
  // -singlefile writes exactly prefix.png, with no page-number suffix, which is the name opened
  // below.
  const CommandResult result =
      run_command("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + page_text +
                  " -l " + page_text + " " + quoted(pdf) + " " + quoted(prefix) + " 2>/dev/null");
  EXPECT_EQ(result.exit_status, 0) << "pdftoppm failed on " << pdf;
  std::ifstream file(prefix.string() + ".png", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  return raster::testing::decode_png(bytes);
}

}  // namespace pdf::testing
