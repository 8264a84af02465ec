/*
 * Splits the text into words and adds each word to the current line while the joined line still
 * measures within the width limit; otherwise it starts a new line.
 */
#include "pages/word_wrap.h"

#include "platform/pdf/text_metrics.h"

namespace pages {
namespace {

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The views point into `text`, so they stay valid only as long as it does; e.g. " a\t bc " gives
// "a" and "bc".
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_white_space(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_white_space(text[at])) ++at;
    if (at > start) words.push_back(text.substr(start, at - start));
  }
  return words;
}

}  // namespace

std::vector<std::string> wrap_words(std::string_view text, double width_limit,
                                    pdf::StandardFont font, double font_size) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string_view word : words_of(text)) {
    std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (pdf::string_width(candidate, font, font_size) <= width_limit) {
      line = std::move(candidate);
    } else if (!line.empty()) {
      lines.push_back(std::move(line));
      line = std::string(word);
    } else {
      // A word that alone exceeds the limit becomes its own line, and the current line stays empty
      // for the next word.
      lines.emplace_back(word);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace pages
