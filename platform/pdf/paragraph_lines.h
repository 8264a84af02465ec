#pragma once
// Word wrapping for paragraphs: the mark-up runs become words (a word may change font midway,
// as in "<b>Notes:</b>x") and forced breaks; lines are filled greedily with whole words measured
// in the real font metrics. A word wider than the line stands alone on its line.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/pdf/paragraph_markup.h"
#include "platform/pdf/standard_font.h"

namespace pdf {

struct WordPiece {
  StandardFont font = StandardFont::helvetica;
  std::string text;  // CP1252
  double width = 0.0;
};

struct ParagraphToken {
  bool line_break = false;
  bool after_space = false;  // white space came before this word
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

// The lines of tokens [begin, end) at `max_width`. Text that ends in a forced break gives no
// empty last line; a paragraph without words gives no line at all.
std::vector<ParagraphLine> break_lines(const std::vector<ParagraphToken>& tokens, std::size_t begin,
                                       std::size_t end, double max_width, double font_size);

// The width of the gap drawn between two words on a line, after the word `previous`.
double gap_width(const ParagraphToken& previous, double font_size);

}  // namespace pdf
