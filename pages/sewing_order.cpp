/*
 * Builds the sewing order section: the heading and a table with one row per colour block, numbered
 * from 1 in the order of `details.colors`. The colour column holds no text; each of its cells is
 * painted with that block's swatch colour instead. The style starts from the colour chart's table
 * style, right-aligns the figure columns and repeats the header row on every page.
 */
#include "pages/sewing_order.h"

#include <memory>

#include "analysis/number_text.h"
#include "analysis/value_formatting.h"
#include "pages/color_chart.h"
#include "pages/page_styles.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/paragraph_markup.h"
#include "platform/pdf/table.h"

namespace pages {
namespace {

// Stop, swatch, thread, catalogue number, brand, stitches, thread length, trims.
constexpr double kOrderColumnShares[] = {0.07, 0.07, 0.25, 0.12, 0.14, 0.12, 0.12, 0.11};
// The column of the empty cell that each swatch colour is painted into.
constexpr int kSwatchColumn = 1;
// Stitches, thread length and trims, from here to the last column, are right-aligned; the range
// starts at row 1, so the header keeps the base alignment.
constexpr int kFirstFigureColumn = 5;
constexpr double kSpaceAfterHeading = 4;

}  // namespace

pdf::FlowableList sewing_order_section(const PageLayout& layout,
                                       const analysis::DesignDetails& details,
                                       const std::vector<preview::Rgb>& swatches,
                                       bool format_without_colors) {
  const pdf::StyleSheet& styles = layout.styles();
  const auto body = styles.get(std::string(kBodyStyle));
  std::vector<pdf::TableRow> rows;
  rows.push_back(
      {"Stop", "Color", "Thread", "Catalog #", "Brand", "Stitches", "Thread (m)", "Trims"});
  for (std::size_t index = 0; index < details.colors.size(); ++index) {
    const analysis::ColorEntry& color = details.colors[index];
    const std::string stop = std::to_string(index + 1);
    // For formats without colours the thread cell names the stop instead, e.g. the third block
    // reads "Stop 3".
    const std::string thread = format_without_colors ? "Stop " + stop : color.name;
    rows.push_back({stop, "", std::make_shared<pdf::Paragraph>(pdf::escape_markup(thread), *body),
                    or_not_available(color.catalog_number), or_not_available(color.brand),
                    analysis::with_thousands_separators(color.stitch_count),
                    analysis::format_length_m(color.thread_length_mm),
                    analysis::with_thousands_separators(color.trims_count)});
  }
  std::vector<double> widths;
  for (const double share : kOrderColumnShares) widths.push_back(layout.usable_width() * share);

  pdf::TableStyle style = color_table_style();
  style.horizontal_alignment({kFirstFigureColumn, 1}, {-1, -1}, pdf::HorizontalAlignment::right);
  // Stops at the shorter list, so blocks without a swatch keep the base background; the row is
  // index + 1 because row 0 is the header.
  for (std::size_t index = 0; index < details.colors.size() && index < swatches.size(); ++index) {
    const int row = static_cast<int>(index + 1);
    style.background({kSwatchColumn, row}, {kSwatchColumn, row}, pdf_color(swatches[index]));
  }
  frame_swatches(style, kSwatchColumn);
  auto table = std::make_unique<pdf::Table>(std::move(rows), std::move(widths), style);
  table->set_repeat_rows(1);

  pdf::FlowableList section;
  section.push_back(std::make_unique<pdf::Paragraph>("<b>Sewing Order</b>",
                                                     *styles.get(std::string(kHeadingStyle))));
  section.push_back(std::make_unique<pdf::Spacer>(kSpaceAfterHeading));
  section.push_back(std::move(table));
  return section;
}

}  // namespace pages
