#pragma once
// Names of the spec sheets' paragraph styles, and the footnote style a design section makes.

#include <string_view>

#include "platform/pdf/paragraph_style.h"

namespace pages {

inline constexpr std::string_view kHeadingStyle = "CustomHeading";
inline constexpr std::string_view kBodyStyle = "CustomBody";
inline constexpr std::string_view kFootnoteStyle = "Footnote";

// The line width of the grid around and between the cells of the sheets' tables.
inline constexpr double kTableGridWidth = 0.5;

// The sample sheet with the heading and body styles of the spec sheets added.
pdf::StyleSheet spec_sheet_styles();

// Italic 8 on 10, derived from the sample sheet's italic body style.
pdf::ParagraphStyle footnote_style(const pdf::StyleSheet& styles);

}  // namespace pages
