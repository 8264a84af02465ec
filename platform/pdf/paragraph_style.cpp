/*
 * Resolves a paragraph style against its chain of parents, keeps named styles in a sheet, and
 * builds a sample sheet. resolve collects the chain from the style up to its root, then applies
 * settings from the root down, so a nearer style's value overrides its ancestors'. StyleSheet
 * stores each style behind a shared pointer, so styles derived from it can hold it as their
 * parent.
 */
#include "platform/pdf/paragraph_style.h"

#include <vector>

#include "platform/pdf/pdf_error.h"
#include "platform/pdf/text_metrics.h"

namespace pdf {

ResolvedParagraphStyle resolve(const ParagraphStyle& style) {
  // Apply the root first, then each descendant's own settings over it.
  std::vector<const ParagraphStyle*> chain;
  for (const ParagraphStyle* link = &style; link != nullptr; link = link->parent.get()) {
    chain.push_back(link);
  }
  ResolvedParagraphStyle resolved;
  for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
    const ParagraphStyle& own = **link;
    // require_font runs for every font named along the chain, so an ancestor's unknown font throws
    // even when a descendant overrides it.
    if (own.font_name) resolved.font = require_font(*own.font_name);
    if (own.font_size) resolved.font_size = *own.font_size;
    if (own.leading) resolved.leading = *own.leading;
    if (own.space_before) resolved.space_before = *own.space_before;
    if (own.space_after) resolved.space_after = *own.space_after;
    if (own.alignment) resolved.alignment = *own.alignment;
    if (own.text_color) resolved.text_color = *own.text_color;
  }
  return resolved;
}

void StyleSheet::add(ParagraphStyle style) {
  // The name is copied because the style is moved into the map below.
  std::string name = style.name;
  // A duplicate name throws, and the existing style is left in place.
  if (contains(name)) throw PdfError("style \"" + name + "\" is already defined");
  styles_.emplace(std::move(name), std::make_shared<const ParagraphStyle>(std::move(style)));
}

std::shared_ptr<const ParagraphStyle> StyleSheet::get(const std::string& name) const {
  const auto found = styles_.find(name);
  if (found == styles_.end()) throw PdfError("no style \"" + name + "\"");
  return found->second;
}

StyleSheet sample_style_sheet() {
  StyleSheet sheet;
  sheet.add({.name = "Normal", .font_name = "Helvetica", .font_size = 10, .leading = 12});
  // Fetched back from the sheet so the derived styles share the stored Normal as their parent.
  const auto normal = sheet.get("Normal");
  sheet.add({.name = "Italic", .parent = normal, .font_name = "Helvetica-Oblique"});
  sheet.add({.name = "Heading1",
             .parent = normal,
             .font_name = "Helvetica-Bold",
             .font_size = 18,
             .leading = 22,
             .space_after = 6});
  sheet.add({.name = "Heading2",
             .parent = normal,
             .font_name = "Helvetica-Bold",
             .font_size = 14,
             .leading = 18,
             .space_before = 12,
             .space_after = 6});
  return sheet;
}

}  // namespace pdf
