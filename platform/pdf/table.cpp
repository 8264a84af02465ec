/*
 * Lays out and draws a table as a flowable whose rows can be split across frames. Every part made
 * by split shares one TableGrid, holding the cells, styles and the sizes that measure() fills in,
 * so a style set on any part reaches all of them. A part shows the first repeated_count() rows
 * followed by grid rows [begin_, end_). draw turns that list into boxes measured up from the
 * part's bottom and paints four passes in order, so lines land over contents, contents over inner
 * borders, and borders over fills.
 */
#include "platform/pdf/table.h"

#include <numeric>
#include <string>
#include <vector>

#include "platform/pdf/fit_tolerance.h"
#include "platform/pdf/table_grid.h"

namespace pdf {
namespace {

struct RowBox {
  double bottom = 0.0;
  double height = 0.0;
  double top() const { return bottom + height; }
};

struct ColumnBox {
  double left = 0.0;
  double width = 0.0;
};

void draw_text_cell(Canvas& canvas, const std::string& text, const CellStyle& style,
                    ColumnBox column, RowBox row) {
  const std::vector<std::string> lines = cell_lines(text, style, column.width);
  // The height of the wrapped lines, one leading each; with no lines it is 0.
  const double block = lines.size() * style.leading;
  double baseline = 0.0;
  switch (style.vertical_alignment) {
    case VerticalAlignment::top:
      // First baseline one font size below the top padding: a 30-high row at 0 with top padding 4
      // and size 10 gives 16.
      baseline = row.top() - style.top_padding - style.font_size;
      break;
    case VerticalAlignment::middle:
      // Centres the block between the paddings. Row 0..30, paddings 4, two lines at leading 12: (4
      // + 30 − 4 + 24) / 2 = 27, so baselines 17 and 5, and the block spans 3..27 around 15.
      baseline = row.bottom + (style.bottom_padding + row.height - style.top_padding + block) / 2 -
                 style.font_size;
      break;
    case VerticalAlignment::bottom:
      // The block's top sits bottom padding plus block height up, so the last line ends on the
      // bottom padding.
      baseline = row.bottom + style.bottom_padding + block - style.font_size;
      break;
  }
  canvas.set_fill_color(style.text_color);
  // Set before the loop so that string_width in the right-aligned case measures with this cell's
  // face and size.
  canvas.set_font(style.font, style.font_size);
  for (const std::string& line : lines) {
    switch (style.horizontal_alignment) {
      case HorizontalAlignment::left:
        canvas.draw_string(column.left + style.left_padding, baseline, line);
        break;
      case HorizontalAlignment::centre:
        canvas.draw_centred_string(
            column.left + style.left_padding +
                (column.width - style.left_padding - style.right_padding) / 2,
            baseline, line);
        break;
      case HorizontalAlignment::right:
        canvas.draw_string(
            column.left + column.width - style.right_padding - canvas.string_width(line), baseline,
            line);
        break;
    }
    baseline -= style.leading;
  }
}

void draw_paragraph_cell(Canvas& canvas, Paragraph& paragraph, const CellStyle& style,
                         ColumnBox column, RowBox row) {
  const double width = column.width - style.left_padding - style.right_padding;
  // Wraps to the width inside the paddings, offering the full row height; only the resulting
  // height places it.
  const double height = paragraph.wrap(width, row.height).height;
  double bottom = 0.0;
  switch (style.vertical_alignment) {
    case VerticalAlignment::top:
      bottom = row.top() - style.top_padding - height;
      break;
    case VerticalAlignment::middle:
      // Row 0..30, paddings 4, a paragraph 10 high: bottom (4 + 30 − 4 − 10) / 2 = 10, so it spans
      // 10..20 around 15.
      bottom = row.bottom + (style.bottom_padding + row.height - style.top_padding - height) / 2;
      break;
    case VerticalAlignment::bottom:
      bottom = row.bottom + style.bottom_padding;
      break;
  }
  paragraph.draw_on(canvas, column.left + style.left_padding, bottom);
}

// The rows from the top down, in the part's own coordinates.
std::vector<RowBox> row_boxes(const TableGrid& grid, const std::vector<std::size_t>& shown) {
  // Starts at the total so the first shown row lands on top: heights 10 and 20 give boxes 20..30
  // and 0..20.
  double top = 0.0;
  for (const std::size_t row : shown) top += grid.row_heights[row];
  std::vector<RowBox> rows;
  for (const std::size_t row : shown) {
    top -= grid.row_heights[row];
    rows.push_back({top, grid.row_heights[row]});
  }
  return rows;
}

ColumnBox column_box(const TableGrid& grid, std::size_t column) {
  return {grid.column_lefts[column], grid.column_widths[column]};
}

void draw_backgrounds(Canvas& canvas, TableGrid& grid, const std::vector<std::size_t>& shown,
                      const std::vector<RowBox>& rows) {
  for (std::size_t index = 0; index < rows.size(); ++index) {
    for (std::size_t column = 0; column < grid.columns(); ++column) {
      const CellStyle& style = grid.style(column, shown[index]);
      // Fills cover the whole cell, ignoring padding.
      if (!style.background) continue;
      canvas.set_fill_color(*style.background);
      canvas.fill_rect(grid.column_lefts[column], rows[index].bottom, grid.column_widths[column],
                       rows[index].height);
    }
  }
}

void draw_inner_borders(Canvas& canvas, TableGrid& grid, const std::vector<std::size_t>& shown,
                        const std::vector<RowBox>& rows) {
  for (std::size_t index = 0; index < rows.size(); ++index) {
    for (std::size_t column = 0; column < grid.columns(); ++column) {
      const std::optional<InnerBorderCommand>& border =
          grid.style(column, shown[index]).inner_border;
      if (!border) continue;
      canvas.set_stroke_color(border->color);
      canvas.set_line_width(border->width);
      // The inset shrinks every side: a 50-wide column with inset 2 strokes a box 46 wide,
      // starting 2 in.
      canvas.stroke_rect(
          grid.column_lefts[column] + border->inset, rows[index].bottom + border->inset,
          grid.column_widths[column] - 2 * border->inset, rows[index].height - 2 * border->inset);
    }
  }
}

void draw_contents(Canvas& canvas, TableGrid& grid, const std::vector<std::size_t>& shown,
                   const std::vector<RowBox>& rows) {
  for (std::size_t index = 0; index < rows.size(); ++index) {
    for (std::size_t column = 0; column < grid.columns(); ++column) {
      const CellStyle& style = grid.style(column, shown[index]);
      TableCell& cell = grid.cell(column, shown[index]);
      // A cell holds a paragraph or plain text; a null paragraph draws nothing.
      if (auto* paragraph = std::get_if<std::shared_ptr<Paragraph>>(&cell)) {
        if (*paragraph) {
          draw_paragraph_cell(canvas, **paragraph, style, column_box(grid, column), rows[index]);
        }
      } else {
        draw_text_cell(canvas, std::get<std::string>(cell), style, column_box(grid, column),
                       rows[index]);
      }
    }
  }
}

void set_line(Canvas& canvas, const LineStyle& line) {
  canvas.set_stroke_color(line.color);
  canvas.set_line_width(line.width);
}

// The boundary whose line runs along the top of shown row `index` (index == shown.size(): the
// bottom of the last). Below a repeated header, the header's own bottom line continues.
std::size_t top_boundary(const std::vector<std::size_t>& shown, std::size_t index) {
  if (shown.empty()) return 0;
  // Boundary b is the line above grid row b, so shown.back() + 1 is the line below the last row.
  if (index == shown.size()) return shown.back() + 1;
  // Shown {0, 1, 5, 6}, two header rows over a part starting at 5: index 2 gives boundary 2, the
  // header's bottom line, not 5.
  if (index > 0 && shown[index] != shown[index - 1] + 1) return shown[index - 1] + 1;
  return shown[index];
}

// Draws the grid lines, joining neighbouring edges of the same style into one stroke.
void draw_lines(Canvas& canvas, TableGrid& grid, const std::vector<std::size_t>& shown,
                const std::vector<RowBox>& rows) {
  for (std::size_t index = 0; index <= rows.size(); ++index) {
    const double y = index < rows.size() ? rows[index].top() : 0.0;
    const std::size_t boundary = top_boundary(shown, index);
    std::size_t column = 0;
    while (column < grid.columns()) {
      const std::optional<LineStyle> line = grid.horizontal_line(column, boundary);
      // Extends the run while the next column's optional style compares equal, so a run of one
      // style, or of no line, becomes one span; column_lefts[end] is its right edge, which needs
      // one entry more than there are columns.
      std::size_t end = column + 1;
      while (end < grid.columns() && grid.horizontal_line(end, boundary) == line) ++end;
      if (line) {
        set_line(canvas, *line);
        canvas.draw_line(grid.column_lefts[column], y, grid.column_lefts[end], y);
      }
      column = end;
    }
  }
  // Covers columns() + 1 edges, the right edge included; rows are joined by position in the shown
  // list, so a run can continue from a header row into the body.
  for (std::size_t column = 0; column <= grid.columns(); ++column) {
    std::size_t index = 0;
    while (index < rows.size()) {
      const std::optional<LineStyle> line = grid.vertical_line(column, shown[index]);
      std::size_t end = index + 1;
      while (end < rows.size() && grid.vertical_line(column, shown[end]) == line) ++end;
      if (line) {
        set_line(canvas, *line);
        const double x = grid.column_lefts[column];
        canvas.draw_line(x, rows[index].top(), x, rows[end - 1].bottom);
      }
      index = end;
    }
  }
}

}  // namespace

// Builds the grid once for the whole table and shows every row.
Table::Table(std::vector<TableRow> rows, std::vector<double> column_widths, const TableStyle& style)
    : grid_(std::make_shared<TableGrid>(std::move(rows), std::move(column_widths))),
      begin_(0),
      end_(grid_->rows()) {
  grid_->apply(style);
}

Table::Table(std::shared_ptr<TableGrid> grid, std::size_t begin, std::size_t end,
             HorizontalAlignment alignment, std::size_t repeat_rows)
    : grid_(std::move(grid)),
      begin_(begin),
      end_(end),
      alignment_(alignment),
      repeat_rows_(repeat_rows) {}

void Table::set_style(const TableStyle& style) {
  grid_->apply(style);
}

std::vector<std::size_t> Table::shown_rows() const {
  std::vector<std::size_t> shown;
  for (std::size_t row = 0; row < repeated_count(); ++row) shown.push_back(row);
  for (std::size_t row = begin_; row < end_; ++row) shown.push_back(row);
  return shown;
}

// Ignores the space offered: width is the last column's right edge, height the sum of shown rows,
// read after measure().
Size Table::wrap(double, double) {
  grid_->measure();
  double height = 0.0;
  for (const std::size_t row : shown_rows()) height += grid_->row_heights[row];
  return {grid_->column_lefts.back(), height};
}

FlowableList Table::split(double, double available_height, bool frame_is_empty) {
  grid_->measure();
  double used = 0.0;
  // The rows shown above the body count against the frame first.
  for (std::size_t row = 0; row < repeated_count(); ++row) used += grid_->row_heights[row];
  std::size_t cut = begin_;
  // Takes body rows while they fit, allowing kFitTolerance over the available height.
  while (cut < end_ && used + grid_->row_heights[cut] <= available_height + kFitTolerance) {
    used += grid_->row_heights[cut];
    ++cut;
  }
  // The first part keeps the rows to repeat together with at least one row after them.
  const std::size_t fewest = begin_ == 0 ? repeat_rows_ + 1 : begin_ + 1;
  // Too few rows fitting: a frame that already holds something gets no parts; an empty frame takes
  // the fewest rows anyway and overflows. With fewest 3 and two rows fitting, an empty frame gets
  // a first part ending at row 3.
  if (cut < fewest) {
    if (!frame_is_empty) return {};
    cut = fewest;
  }
  // When every row from begin_ fits, or a forced cut reaches end_, nothing is left for a second
  // part, so no parts either.
  if (cut >= end_) return {};
  FlowableList parts;
  parts.push_back(
      std::unique_ptr<Flowable>(new Table(grid_, begin_, cut, alignment_, repeat_rows_)));
  // The second part starts at cut, so its own split needs at least cut + 1.
  parts.push_back(std::unique_ptr<Flowable>(new Table(grid_, cut, end_, alignment_, repeat_rows_)));
  return parts;
}

void Table::draw() {
  Canvas& canvas = this->canvas();
  const std::vector<std::size_t> shown = shown_rows();
  const std::vector<RowBox> rows = row_boxes(*grid_, shown);
  draw_backgrounds(canvas, *grid_, shown, rows);
  draw_inner_borders(canvas, *grid_, shown, rows);
  draw_contents(canvas, *grid_, shown, rows);
  draw_lines(canvas, *grid_, shown, rows);
}

}  // namespace pdf
