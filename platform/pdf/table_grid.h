#pragma once
// The cells of a table with every style command resolved per cell and per cell edge, and the
// row heights their contents need. Parts of a split table share one grid.

#include <optional>
#include <vector>

#include "platform/pdf/table.h"

namespace pdf {

struct CellStyle {
  StandardFont font = StandardFont::helvetica;
  double font_size = 10.0;
  double leading = 12.0;
  Color text_color = kBlack;
  std::optional<Color> background;
  VerticalAlignment vertical_alignment = VerticalAlignment::bottom;
  HorizontalAlignment horizontal_alignment = HorizontalAlignment::left;
  double left_padding = 6.0;
  double right_padding = 6.0;
  double top_padding = 3.0;
  double bottom_padding = 3.0;
  std::optional<InnerBorderCommand> inner_border;
};

struct LineStyle {
  double width = 1.0;
  Color color;

  friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct TableGrid {
  TableGrid(std::vector<TableRow> rows, std::vector<double> column_widths);

  std::size_t columns() const { return column_widths.size(); }
  std::size_t rows() const { return row_count; }
  TableCell& cell(std::size_t column, std::size_t row) { return cells[row * columns() + column]; }
  CellStyle& style(std::size_t column, std::size_t row) { return styles[row * columns() + column]; }
  // The line along the top of row `boundary` (boundary == rows() is the bottom of the last).
  std::optional<LineStyle>& horizontal_line(std::size_t column, std::size_t boundary) {
    return horizontal_lines[boundary * columns() + column];
  }
  // The line along the left of column `boundary` (boundary == columns() is the right edge).
  std::optional<LineStyle>& vertical_line(std::size_t boundary, std::size_t row) {
    return vertical_lines[row * (columns() + 1) + boundary];
  }

  void apply(const TableStyle& style);
  // Measures every row once; later calls do nothing.
  void measure();

  std::vector<double> column_widths;
  std::vector<double> column_lefts;  // x of each column's left edge, one more for the right edge
  std::size_t row_count = 0;
  std::vector<TableCell> cells;
  std::vector<CellStyle> styles;
  std::vector<std::optional<LineStyle>> horizontal_lines;
  std::vector<std::optional<LineStyle>> vertical_lines;
  std::vector<double> row_heights;  // empty until measured
};

// The lines of a text cell in a column of `column_width`: split at line feeds, and each line
// that does not fit between the paddings wrapped to fit.
std::vector<std::string> cell_lines(const std::string& text, const CellStyle& style,
                                    double column_width);

}  // namespace pdf
