#include "platform/pdf/paragraph.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/pdf/fit_tolerance.h"
#include "platform/pdf/paragraph_markup.h"

namespace pdf {

Paragraph::Paragraph(std::string_view markup, const ParagraphStyle& style)
    : style_(resolve(style)) {
  auto tokens = std::make_shared<Tokens>(
      split_into_words(parse_markup(markup), style_.font, style_.font_size));
  end_ = tokens->size();
  tokens_ = std::move(tokens);
  space_before_ = style_.space_before;
  space_after_ = style_.space_after;
}

Paragraph::Paragraph(std::shared_ptr<const Tokens> tokens, std::size_t begin, std::size_t end,
                     const ResolvedParagraphStyle& style, double space_before, double space_after)
    : tokens_(std::move(tokens)),
      begin_(begin),
      end_(end),
      style_(style),
      space_before_(space_before),
      space_after_(space_after) {}

const std::vector<ParagraphLine>& Paragraph::lines_for(double width) {
  if (width != width_) {
    // The parts of a broken word stay apart at any later width; this paragraph's words are all
    // it owns, so the other parts of a split keep theirs.
    if (has_word_wider_than(*tokens_, begin_, end_, width)) {
      tokens_ = std::make_shared<const Tokens>(
          break_long_words(*tokens_, begin_, end_, width, style_.font_size));
      begin_ = 0;
      end_ = tokens_->size();
    }
    lines_ = break_lines(*tokens_, begin_, end_, width, style_.font_size);
    width_ = width;
  }
  return lines_;
}

Size Paragraph::wrap(double available_width, double) {
  return {available_width, lines_for(available_width).size() * style_.leading};
}

FlowableList Paragraph::split(double available_width, double available_height,
                              bool frame_is_empty) {
  const std::vector<ParagraphLine>& lines = lines_for(available_width);
  auto fitting = static_cast<std::size_t>(
      std::max(0.0, std::floor((available_height + kFitTolerance) / style_.leading)));
  if (fitting == 0 && frame_is_empty) fitting = 1;
  if (fitting == 0 || fitting >= lines.size()) return {};
  const std::size_t cut = lines[fitting].begin;
  FlowableList parts;
  // Each part is a paragraph of its own over the same words; only the first keeps the space
  // before, only the rest the space after.
  parts.push_back(
      std::unique_ptr<Flowable>(new Paragraph(tokens_, begin_, cut, style_, space_before_, 0.0)));
  parts.push_back(
      std::unique_ptr<Flowable>(new Paragraph(tokens_, cut, end_, style_, 0.0, space_after_)));
  return parts;
}

void Paragraph::draw() {
  Canvas& canvas = this->canvas();
  canvas.set_fill_color(style_.text_color);
  const double height = lines_.size() * style_.leading;
  double baseline = height - style_.font_size;
  for (const ParagraphLine& line : lines_) {
    draw_line(line, baseline);
    baseline -= style_.leading;
  }
}

// Draws the words of one line, running text of one font together (gaps included) so that a line
// in a single font is a single string.
void Paragraph::draw_line(const ParagraphLine& line, double baseline) {
  Canvas& canvas = this->canvas();
  double x = 0.0;
  if (style_.alignment == HorizontalAlignment::centre) x = (width_ - line.width) / 2;
  if (style_.alignment == HorizontalAlignment::right) x = width_ - line.width;

  std::string run;
  StandardFont run_font = StandardFont::helvetica;
  double run_width = 0.0;
  auto flush = [&] {
    if (run.empty()) return;
    canvas.set_font(run_font, style_.font_size);
    canvas.draw_string(x, baseline, run);
    x += run_width;
    run.clear();
    run_width = 0.0;
  };
  for (std::size_t index = line.begin; index < line.end; ++index) {
    const ParagraphToken& token = (*tokens_)[index];
    if (index > line.begin && token.after_space) {
      // The gap is set in the previous word's font, which is the run still open.
      run.push_back(' ');
      run_width += gap_width((*tokens_)[index - 1], style_.font_size);
    }
    for (const WordPiece& piece : token.pieces) {
      if (!run.empty() && piece.font != run_font) flush();
      run_font = piece.font;
      run += piece.text;
      run_width += piece.width;
    }
  }
  flush();
}

}  // namespace pdf
