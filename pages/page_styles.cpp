// The paragraph styles of the spec sheets, derived from the layout layer's sample sheet.
#include "pages/page_styles.h"

namespace pages {

pdf::StyleSheet spec_sheet_styles() {
  pdf::StyleSheet styles = pdf::sample_style_sheet();
  styles.add({.name = std::string(pages::kHeadingStyle),
              .parent = styles.get("Heading2"),
              .font_size = 14,
              .space_after = 8});
  styles.add({.name = std::string(pages::kBodyStyle),
              .parent = styles.get("Normal"),
              .font_size = 10,
              .leading = 12,
              .space_after = 4});
  return styles;
}

pdf::ParagraphStyle footnote_style(const pdf::StyleSheet& styles) {
  return {.name = std::string(kFootnoteStyle),
          .parent = styles.get("Italic"),
          .font_size = 8,
          .leading = 10};
}

}  // namespace pages
