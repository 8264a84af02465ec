#pragma once
// The colour chart of a design: one row per distinct colour, the colours that sew most first.

#include <memory>
#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "platform/pdf/color.h"
#include "platform/pdf/flowable.h"
#include "platform/pdf/paragraph_style.h"
#include "platform/pdf/table_style.h"
#include "preview/color_values.h"

namespace pages {

struct ColorGroup {
  std::string name;       // of the first entry with this colour
  std::string catalogue;  // "N/A" when that entry has none
  std::string brand;      // "N/A" when that entry has none
  std::string hex;
  std::int64_t stitches = 0;  // of every entry with this colour
};

// One group per distinct hex text (compared exactly), largest stitch count first; groups with
// equal counts keep the order in which their colours first appear.
std::vector<ColorGroup> color_groups(const std::vector<analysis::ColorEntry>& colors);

// The text colour that reads on a background: white on dark colours, black on light ones.
pdf::Color text_color_on(const pdf::Color& background);

// A colour of the preview, as the pages draw it.
pdf::Color pdf_color(const preview::Rgb& color);

// "N/A" for an empty catalogue number or brand.
std::string or_not_available(const std::string& text);

// The look of the tables that list a design's colours: Helvetica 10, a grey header row, a thin
// black grid, padded cells centred vertically.
pdf::TableStyle color_table_style();

// Frames the swatch cells of `column` below the header, so that a white or near-white thread
// still reads as a swatch on paper.
void frame_swatches(pdf::TableStyle& style, int column);

std::unique_ptr<pdf::Flowable> color_chart(const std::vector<analysis::ColorEntry>& colors,
                                           double usable_width, const pdf::ParagraphStyle& body);

}  // namespace pages
