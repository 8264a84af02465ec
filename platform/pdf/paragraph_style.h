#pragma once
// Named paragraph styles. A style derived from another (its parent) takes every setting it
// leaves unset from the parent, and so on up; a style without a parent falls back to the
// base look: Helvetica 10 on 12 pt leading, no space before or after, left-aligned, black.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/pdf/color.h"
#include "platform/pdf/flowable.h"
#include "platform/pdf/standard_font.h"

namespace pdf {

struct ParagraphStyle {
  std::string name;
  std::shared_ptr<const ParagraphStyle> parent;
  std::optional<std::string> font_name;
  std::optional<double> font_size;
  std::optional<double> leading;
  std::optional<double> space_before;
  std::optional<double> space_after;
  std::optional<HorizontalAlignment> alignment;
  std::optional<Color> text_color;
};

// Every setting of a style, inherited ones filled in.
struct ResolvedParagraphStyle {
  StandardFont font = StandardFont::helvetica;
  double font_size = 10.0;
  double leading = 12.0;
  double space_before = 0.0;
  double space_after = 0.0;
  HorizontalAlignment alignment = HorizontalAlignment::left;
  Color text_color = kBlack;
};

// Throws PdfError when the style (or an ancestor) names a font that is not a standard face.
ResolvedParagraphStyle resolve(const ParagraphStyle& style);

class StyleSheet {
 public:
  // Throws PdfError when a style of that name is already there.
  void add(ParagraphStyle style);
  bool contains(const std::string& name) const { return styles_.count(name) != 0; }
  // Throws PdfError for an unknown name.
  std::shared_ptr<const ParagraphStyle> get(const std::string& name) const;

 private:
  std::map<std::string, std::shared_ptr<const ParagraphStyle>> styles_;
};

// Ready-made styles to derive from: "Normal" (Helvetica 10 on 12), "Italic" (Helvetica-Oblique,
// otherwise Normal), "Heading1" (Helvetica-Bold 18 on 22, 6 after) and "Heading2"
// (Helvetica-Bold 14 on 18, 12 before, 6 after).
StyleSheet sample_style_sheet();

}  // namespace pdf
