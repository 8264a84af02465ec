/*
 * Builds the colour chart table of a design. Entries with the same hex code are merged, adding up
 * their stitches, and the groups are ordered by stitch count, most first. Each group becomes a row
 * whose number cell is filled with the thread colour, with black or white text depending on how
 * light that colour is. The column widths are fixed shares of the usable width.
 */
#include "pages/color_chart.h"

#include <algorithm>

#include "analysis/number_text.h"
#include "pages/page_styles.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/paragraph_markup.h"
#include "platform/pdf/table.h"

namespace pages {
namespace {

// The shares add up to 1.0, so the table fills the usable width: 500 points gives columns of 50,
// 175, 100, 100 and 75.
constexpr double kChartColumnShares[] = {0.10, 0.35, 0.20, 0.20, 0.15};
constexpr double kSwatchBorderInset = 2.0;
constexpr double kSwatchBorderWidth = 0.75;
constexpr pdf::Color kSwatchBorderGrey = pdf::rgb8(0x80, 0x80, 0x80);
// BT.601 luma, 0 to 1, above which a background counts as light.
constexpr double kLightBackground = 0.5;

}  // namespace

pdf::Color pdf_color(const preview::Rgb& color) {
  return pdf::rgb8(color.red, color.green, color.blue);
}

std::string or_not_available(const std::string& text) {
  return text.empty() ? "N/A" : text;
}

pdf::TableStyle color_table_style() {
  using pdf::CellSide;
  pdf::TableStyle style;
  // Cells are given as {column, row}, with -1 meaning the last one; so {0, 0} to {-1, 0} is the
  // header row.
  style.font({0, 0}, {-1, -1}, "Helvetica")
      .font_size({0, 0}, {-1, -1}, 10)
      .background({0, 0}, {-1, 0}, pdf::kLightGrey)
      .grid({0, 0}, {-1, -1}, kTableGridWidth, pdf::kBlack)
      .vertical_alignment({0, 0}, {-1, -1}, pdf::VerticalAlignment::middle)
      .padding({0, 0}, {-1, -1}, CellSide::left, 6)
      .padding({0, 0}, {-1, -1}, CellSide::right, 6)
      .padding({0, 0}, {-1, -1}, CellSide::top, 4)
      .padding({0, 0}, {-1, -1}, CellSide::bottom, 4);
  return style;
}

void frame_swatches(pdf::TableStyle& style, int column) {
  // Starts at row 1 so the header cell of the column gets no swatch frame.
  style.inner_border({column, 1}, {column, -1}, kSwatchBorderInset, kSwatchBorderWidth,
                     kSwatchBorderGrey);
}

std::vector<ColorGroup> color_groups(const std::vector<analysis::ColorEntry>& colors) {
  std::vector<ColorGroup> groups;
  for (const analysis::ColorEntry& color : colors) {
    // A linear search for each entry; the first entry of a hex code supplies the group's name,
    // catalogue and brand, and later ones add only their stitches.
    const auto found = std::find_if(groups.begin(), groups.end(), [&](const ColorGroup& group) {
      return group.hex == color.hex;
    });
    if (found != groups.end()) {
      found->stitches += color.stitch_count;
      continue;
    }
    groups.push_back({color.name, or_not_available(color.catalog_number),
                      or_not_available(color.brand), color.hex, color.stitch_count});
  }
  // Being stable, groups with equal counts keep the order in which their colours first appeared.
  std::stable_sort(groups.begin(), groups.end(), [](const ColorGroup& a, const ColorGroup& b) {
    return a.stitches > b.stitches;
  });
  return groups;
}

pdf::Color text_color_on(const pdf::Color& background) {
  // For pure yellow (1, 1, 0) the luma is 0.886, giving black text; for pure blue (0, 0, 1) it is
  // 0.114, giving white.
  const double luma = 0.299 * background.red + 0.587 * background.green + 0.114 * background.blue;
  return luma > kLightBackground ? pdf::kBlack : pdf::kWhite;
}

std::unique_ptr<pdf::Flowable> color_chart(const std::vector<analysis::ColorEntry>& colors,
                                           double usable_width, const pdf::ParagraphStyle& body) {
  const std::vector<ColorGroup> groups = color_groups(colors);
  std::vector<pdf::TableRow> rows;
  rows.push_back({"#", "Color Name", "Catalog #", "Brand", "Stitches"});
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const ColorGroup& group = groups[i];
    // The number i + 1 equals the row's index in the table, and the style loop below relies on
    // that. The name is escaped and set as a paragraph so it can wrap in its column.
    rows.push_back({std::to_string(i + 1),
                    std::make_shared<pdf::Paragraph>(pdf::escape_markup(group.name), body),
                    group.catalogue, group.brand,
                    analysis::with_thousands_separators(group.stitches)});
  }
  std::vector<double> widths;
  for (const double share : kChartColumnShares) widths.push_back(usable_width * share);

  pdf::TableStyle style = color_table_style();
  // Column 4 is the stitch count; the header row stays as styled.
  style.horizontal_alignment({4, 1}, {4, -1}, pdf::HorizontalAlignment::right);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const int row = static_cast<int>(i + 1);
    // A hex code that does not parse gets a light grey swatch with black text.
    const std::optional<pdf::Color> background = pdf::parse_hex_color(groups[i].hex);
    style.background({0, row}, {0, row}, background.value_or(pdf::kLightGrey));
    style.text_color({0, row}, {0, row}, background ? text_color_on(*background) : pdf::kBlack);
  }
  frame_swatches(style, 0);
  return std::make_unique<pdf::Table>(std::move(rows), std::move(widths), style);
}

}  // namespace pages
