/*
 * Builds the run sheet summary as a list of flowables: a bold heading, a seven-column table with a
 * header row, one row per design entry in the order given and, when the layout's settings ask for
 * it, a bold totals row. After the table come an italic note and, if any designs were left out, a
 * line naming them. The section ends with a page break, so whatever follows starts on a new page.
 */
#include "pages/run_sheet_summary.h"

#include <memory>
#include <string>
#include <vector>

#include "analysis/number_text.h"
#include "analysis/run_totals.h"
#include "conversion/path_names.h"
#include "pages/page_styles.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/paragraph_markup.h"
#include "platform/pdf/table.h"

namespace pages {
namespace {

// One share per table column, in the order of the header row; they add up to 1.0, so the table
// spans exactly the usable width.
constexpr double kSummaryColumnShares[] = {0.28, 0.10, 0.14, 0.10, 0.14, 0.12, 0.12};
constexpr const char* kClosingNote =
    "<i>Thread usage and runtime values are approximate estimates based on the configured machine "
    "speed.</i>";

// Names the designs that could not be read, so the operator sees on paper what is missing.
std::unique_ptr<pdf::Paragraph> left_out_line(const std::vector<std::string>& left_out,
                                              const pdf::ParagraphStyle& body) {
  // Each path is cut to its last component and escaped, since the paragraph reads markup; the
  // names are joined by commas.
  std::string names;
  for (const std::string& path : left_out) {
    if (!names.empty()) names += ", ";
    names += pdf::escape_markup(conversion::last_path_component(path));
  }
  return std::make_unique<pdf::Paragraph>("Left out, as they could not be read: " + names, body);
}

// The closing row: the sums of what the rows above show, and how many designs they are.
pdf::TableRow totals_row(const std::vector<analysis::DesignEntry>& entries) {
  const analysis::RunTotals totals = analysis::run_totals(entries);
  // The singular is used only for exactly one: 1 gives "1 design", while 0 or 3 give "0 designs"
  // and "3 designs".
  const std::string designs =
      std::to_string(totals.designs) + (totals.designs == 1 ? " design" : " designs");
  // The size and colour columns are left empty in this row.
  return {"Total",
          designs,
          "",
          "",
          analysis::with_thousands_separators(totals.stitch_count),
          totals.top_thread_display,
          totals.estimated_runtime_display};
}

}  // namespace

pdf::FlowableList summary_section(const PageLayout& layout,
                                  const std::vector<analysis::DesignEntry>& entries,
                                  const std::vector<std::string>& left_out) {
  const pdf::StyleSheet& styles = layout.styles();
  const auto body = styles.get(std::string(kBodyStyle));
  std::vector<pdf::TableRow> rows;
  rows.push_back({"Design", "Format", "Size (mm)", "Colors", "Stitches", "Thread (m)", "Run Time"});
  for (const auto& [path, details] : entries) {
    // The filename is a paragraph with its markup characters escaped, while the other cells are
    // plain strings; the size reads like "120.0 x 85.5".
    rows.push_back({std::make_shared<pdf::Paragraph>(pdf::escape_markup(details.filename), *body),
                    details.format,
                    analysis::fixed_decimals(details.width, 1) + " x " +
                        analysis::fixed_decimals(details.height, 1),
                    std::to_string(details.color_count),
                    analysis::with_thousands_separators(details.stitch_count),
                    details.thread_usage_display.top, details.estimated_runtime_display});
  }
  const bool with_totals = layout.settings().include_summary_totals;
  if (with_totals) rows.push_back(totals_row(entries));
  std::vector<double> widths;
  for (const double share : kSummaryColumnShares) widths.push_back(layout.usable_width() * share);
  pdf::TableStyle style;
  style.font({0, 0}, {-1, -1}, "Helvetica")
      .font_size({0, 0}, {-1, -1}, 10)
      .background({0, 0}, {-1, 0}, pdf::kLightGrey)
      .grid({0, 0}, {-1, -1}, kTableGridWidth, pdf::kBlack)
      .vertical_alignment({0, 0}, {-1, -1}, pdf::VerticalAlignment::middle);
  // Column -1 and row -1 reach the last row, which is the totals row only when it was added, so
  // this takes the same condition as above.
  if (with_totals) style.font({0, -1}, {-1, -1}, "Helvetica-Bold");

  pdf::FlowableList section;
  section.push_back(std::make_unique<pdf::Paragraph>("<b>Run Sheet Summary</b>",
                                                     *styles.get(std::string(kHeadingStyle))));
  section.push_back(std::make_unique<pdf::Spacer>(10));
  section.push_back(std::make_unique<pdf::Table>(std::move(rows), std::move(widths), style));
  section.push_back(std::make_unique<pdf::Spacer>(8));
  section.push_back(std::make_unique<pdf::Paragraph>(kClosingNote, *body));
  if (!left_out.empty()) section.push_back(left_out_line(left_out, *body));
  section.push_back(std::make_unique<pdf::PageBreak>());
  return section;
}

}  // namespace pages
