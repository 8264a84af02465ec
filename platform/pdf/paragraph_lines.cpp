/*
 * Turns mark-up runs into measured words and breaks them into lines. WordCollector builds tokens
 * character by character: a new word starts after white space, and a new piece starts within a
 * word when the font changes. Each piece is measured with string_width, and forced breaks become
 * tokens of their own. break_long_words uses cut_word to cut words wider than a line, and
 * break_lines fills lines greedily over a token range. wrap_text chains these for plain text, and
 * every width comparison allows kFitTolerance of slack.
 */
#include "platform/pdf/paragraph_lines.h"

#include "platform/pdf/fit_tolerance.h"
#include "platform/pdf/text_metrics.h"
#include "platform/text/utf8.h"

namespace pdf {
namespace {

// Only ASCII white space matches, and bytes of multibyte UTF-8 characters are all 0x80 or above,
// so they stay inside words.
bool is_space(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' ||
         character == '\f' || character == '\v';
}

class WordCollector {
 public:
  explicit WordCollector(double font_size) : font_size_(font_size) {}

  // A run that ends without white space leaves in_word_ set, so the next run continues the same
  // word with a new piece; "<b>Notes:</b>x" gives one word of two pieces.
  void add_text(std::string_view text, StandardFont font) {
    for (const char character : text) {
      if (is_space(character)) {
        end_word();
        space_pending_ = true;
        continue;
      }
      if (!in_word_) {
        // space_pending_ gathers any white space seen since the last word, so leading space and
        // several spaces count once, as after_space.
        tokens_.push_back({false, space_pending_});
        space_pending_ = false;
        in_word_ = true;
      }
      if (piece_.empty() || font != piece_font_) {
        end_piece();
        piece_font_ = font;
      }
      piece_.push_back(character);
    }
    // The piece is closed at the end of each run because the next run may be in another font.
    end_piece();
  }

  void add_break() {
    end_word();
    // White space before a break does not mark the word after it.
    space_pending_ = false;
    tokens_.push_back({true});
  }

  std::vector<ParagraphToken> finish() {
    end_word();
    return std::move(tokens_);
  }

 private:
  void end_piece() {
    if (piece_.empty()) return;
    WordPiece piece{piece_font_, piece_};
    piece.width = string_width(piece.text, piece.font, font_size_);
    // A piece only exists while a word is open, and opening one pushes its token, so back() is
    // that word.
    ParagraphToken& word = tokens_.back();
    word.width += piece.width;
    word.pieces.push_back(std::move(piece));
    piece_.clear();
  }

  void end_word() {
    end_piece();
    in_word_ = false;
  }

  double font_size_;
  std::vector<ParagraphToken> tokens_;
  std::string piece_;  // UTF-8 of the word's current piece
  StandardFont piece_font_ = StandardFont::helvetica;
  bool in_word_ = false;
  bool space_pending_ = false;
};

// Cuts one word into parts no wider than `max_width`, character by character, and appends them.
void cut_word(const ParagraphToken& word, double max_width, double font_size,
              std::vector<ParagraphToken>& parts) {
  // Only the first part keeps after_space; later parts default to false, so they join the part
  // before them without a gap.
  ParagraphToken part{false, word.after_space};
  for (const WordPiece& piece : word.pieces) {
    std::size_t at = 0;
    while (at < piece.text.size()) {
      // Steps by the length decode_utf8_at reports, so a multibyte character is never cut.
      const std::size_t length = text::decode_utf8_at(piece.text, at).length;
      const std::string_view character = std::string_view(piece.text).substr(at, length);
      at += length;
      const double width = string_width(character, piece.font, font_size);
      // A part is closed only once it holds a character, so each part gets at least one even if
      // that character alone is wider than max_width. With max_width 10 and 4-wide characters, the
      // widths run 4, 8, then 12 > 10, so each part holds two characters.
      if (!part.pieces.empty() && part.width + width > max_width + kFitTolerance) {
        parts.push_back(std::move(part));
        part = ParagraphToken{};
      }
      // Consecutive characters in one font share a piece, and a font change starts a new one.
      if (part.pieces.empty() || part.pieces.back().font != piece.font) {
        part.pieces.push_back({piece.font});
      }
      part.pieces.back().text += character;
      part.pieces.back().width += width;
      part.width += width;
    }
  }
  if (!part.pieces.empty()) parts.push_back(std::move(part));
}

}  // namespace

std::vector<ParagraphToken> split_into_words(const std::vector<MarkupRun>& runs,
                                             StandardFont base_font, double font_size) {
  WordCollector collector(font_size);
  for (const MarkupRun& run : runs) {
    if (run.line_break) {
      collector.add_break();
    } else {
      collector.add_text(run.text, font_with(base_font, run.bold, run.italic));
    }
  }
  return collector.finish();
}

bool has_word_wider_than(const std::vector<ParagraphToken>& tokens, std::size_t begin,
                         std::size_t end, double max_width) {
  for (std::size_t index = begin; index < end; ++index) {
    if (tokens[index].width > max_width + kFitTolerance) return true;
  }
  return false;
}

std::vector<ParagraphToken> break_long_words(const std::vector<ParagraphToken>& tokens,
                                             std::size_t begin, std::size_t end, double max_width,
                                             double font_size) {
  std::vector<ParagraphToken> broken;
  for (std::size_t index = begin; index < end; ++index) {
    const ParagraphToken& token = tokens[index];
    if (token.line_break || token.width <= max_width + kFitTolerance) {
      broken.push_back(token);
    } else {
      cut_word(token, max_width, font_size, broken);
    }
  }
  return broken;
}

// Uses the font of the previous word's last piece, as Paragraph::draw_line does. `previous` must
// be a word with at least one piece.
double gap_width(const ParagraphToken& previous, double font_size) {
  return string_width(" ", previous.pieces.back().font, font_size);
}

std::vector<ParagraphLine> break_lines(const std::vector<ParagraphToken>& tokens, std::size_t begin,
                                       std::size_t end, double max_width, double font_size) {
  std::vector<ParagraphLine> lines;
  ParagraphLine line{begin, begin, 0.0};
  bool line_has_words = false;
  for (std::size_t index = begin; index < end; ++index) {
    const ParagraphToken& token = tokens[index];
    if (token.line_break) {
      // A forced break ends the line before itself, even when the line has no words, so two breaks
      // in a row give an empty line; the break token is in neither line.
      line.end = index;
      lines.push_back(line);
      line = {index + 1, index + 1, 0.0};
      line_has_words = false;
      continue;
    }
    // The first word of a line is taken whatever its width, so an overlong word sits alone on its
    // line instead of never being placed.
    if (!line_has_words) {
      line.width = token.width;
      line_has_words = true;
    } else {
      const double gap = token.after_space ? gap_width(tokens[index - 1], font_size) : 0.0;
      const double widened = line.width + gap + token.width;
      if (widened <= max_width + kFitTolerance) {
        line.width = widened;
      } else {
        line.end = index;
        lines.push_back(line);
        line = {index, index, token.width};
      }
    }
    line.end = index + 1;
  }
  // A trailing break leaves line_has_words false, so no empty last line is added.
  if (line_has_words) lines.push_back(line);
  return lines;
}

std::vector<std::string> wrap_text(std::string_view text, double width_limit, StandardFont font,
                                   double font_size) {
  std::vector<ParagraphToken> tokens =
      split_into_words({MarkupRun{false, std::string(text)}}, font, font_size);
  if (has_word_wider_than(tokens, 0, tokens.size(), width_limit)) {
    tokens = break_long_words(tokens, 0, tokens.size(), width_limit, font_size);
  }
  std::vector<std::string> lines;
  for (const ParagraphLine& line : break_lines(tokens, 0, tokens.size(), width_limit, font_size)) {
    std::string joined;
    for (std::size_t index = line.begin; index < line.end; ++index) {
      // Parts of a broken word have after_space false, so they join without a space.
      if (index > line.begin && tokens[index].after_space) joined += ' ';
      for (const WordPiece& piece : tokens[index].pieces) joined += piece.text;
    }
    lines.push_back(std::move(joined));
  }
  return lines;
}

}  // namespace pdf
