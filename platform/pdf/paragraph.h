#pragma once
// A paragraph of text in a named style with inline mark-up (see paragraph_markup.h), wrapped at
// white space to the width it is given; a word wider than that is broken inside
// (paragraph_lines.h). Lines are `leading` apart; the first baseline sits one
// font size below the top. A paragraph splits across pages between lines.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/pdf/flowable.h"
#include "platform/pdf/paragraph_lines.h"
#include "platform/pdf/paragraph_style.h"

namespace pdf {

class Paragraph : public Flowable {
 public:
  // Throws PdfError for malformed mark-up or a style naming an unknown font.
  Paragraph(std::string_view markup, const ParagraphStyle& style);

  Size wrap(double available_width, double available_height) override;
  void draw() override;
  FlowableList split(double available_width, double available_height, bool frame_is_empty) override;
  double space_before() const override { return space_before_; }
  double space_after() const override { return space_after_; }

  const ResolvedParagraphStyle& style() const { return style_; }

 private:
  using Tokens = std::vector<ParagraphToken>;

  Paragraph(std::shared_ptr<const Tokens> tokens, std::size_t begin, std::size_t end,
            const ResolvedParagraphStyle& style, double space_before, double space_after);
  const std::vector<ParagraphLine>& lines_for(double width);
  void draw_line(const ParagraphLine& line, double baseline);

  std::shared_ptr<const Tokens> tokens_;  // shared with the parts of a split
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  ResolvedParagraphStyle style_;
  double space_before_ = 0.0;
  double space_after_ = 0.0;
  double width_ = -1.0;  // the width `lines_` were broken for
  std::vector<ParagraphLine> lines_;
};

}  // namespace pdf
