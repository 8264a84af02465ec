#pragma once
// Word wrapping, for paragraphs and for plain text alike: the mark-up runs become words (a word
// may change font midway, as in "<b>Notes:</b>x") and forced breaks; lines are filled greedily
// with words measured in the real font metrics. A word wider than a whole line (a long file name
// without spaces, say) is broken between two characters wherever the line is full, so that
// nothing runs past the width it is given.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf/paragraph_markup.h"
#include "platform/pdf/standard_font.h"

namespace pdf {

struct WordPiece {
  StandardFont font = StandardFont::helvetica;
  std::string text;  // UTF-8
  double width = 0.0;
};

struct ParagraphToken {
  bool line_break = false;
  bool after_space = false;  // white space came before this word (never before a word's rest)
  std::vector<WordPiece> pieces;
  double width = 0.0;
};

// A line holds the words of tokens [begin, end); a forced break ending it is not included.
struct ParagraphLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  double width = 0.0;
};

std::vector<ParagraphToken> split_into_words(const std::vector<MarkupRun>& runs,
                                             StandardFont base_font, double font_size);

// Whether a word among tokens [begin, end) is wider than `max_width`.
bool has_word_wider_than(const std::vector<ParagraphToken>& tokens, std::size_t begin,
                         std::size_t end, double max_width);

// Tokens [begin, end) with every word wider than `max_width` cut into parts that each fill a
// line (a part holds one character at least, however narrow the line); each part after the
// first follows the one before without white space.
std::vector<ParagraphToken> break_long_words(const std::vector<ParagraphToken>& tokens,
                                             std::size_t begin, std::size_t end, double max_width,
                                             double font_size);

// The lines of tokens [begin, end) at `max_width`, whole words only (see break_long_words). Text
// that ends in a forced break gives no empty last line; a paragraph without words gives no line at
// all.
std::vector<ParagraphLine> break_lines(const std::vector<ParagraphToken>& tokens, std::size_t begin,
                                       std::size_t end, double max_width, double font_size);

// The width of the gap drawn between two words on a line, after the word `previous`.
double gap_width(const ParagraphToken& previous, double font_size);

// Plain text in one font wrapped to `width_limit`: the lines, each the words joined by single
// spaces, a word wider than the limit broken inside. No words give no lines.
std::vector<std::string> wrap_text(std::string_view text, double width_limit, StandardFont font,
                                   double font_size);

}  // namespace pdf
