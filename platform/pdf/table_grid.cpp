/*
 * Builds the grid shared by the parts of a table. The constructor lays the rows out row-major in
 * flat arrays of cells and per-cell styles, sizes the edge-line arrays, and records each column's
 * left edge. apply resolves each style command's range and writes either edge lines or cell style
 * fields. It must run before measure, which fixes each row's height as its tallest padded cell.
 * content_height counts a text cell's lines through cell_lines, which is also exported for callers
 * outside this file.
 */
#include "platform/pdf/table_grid.h"

#include <algorithm>
#include <limits>

#include "platform/pdf/fit_tolerance.h"
#include "platform/pdf/paragraph_lines.h"
#include "platform/pdf/pdf_error.h"
#include "platform/pdf/text_metrics.h"

namespace pdf {
namespace {

// Room a paragraph cell is offered downwards: rows grow to fit their content.
constexpr double kUnboundedHeight = std::numeric_limits<double>::max();

// An inclusive range of cells after resolution; every field is a valid index.
struct CellBox {
  std::size_t first_column = 0;
  std::size_t last_column = 0;
  std::size_t first_row = 0;
  std::size_t last_row = 0;
};

// Resolves negative indices and clips to the table; nothing when the range holds no cell.
std::optional<CellBox> resolve_range(CellIndex from, CellIndex to, std::size_t columns,
                                     std::size_t rows) {
  // A negative index counts back from the count: -1 with 5 columns gives 4, and -7 gives -2, which
  // the max below clips to 0.
  auto resolve = [](int index, std::size_t count) {
    return index < 0 ? static_cast<long>(count) + index : static_cast<long>(index);
  };
  const long first_column = std::max(0L, resolve(from.column, columns));
  const long first_row = std::max(0L, resolve(from.row, rows));
  // For an empty table count - 1 is -1, so any range resolves to nothing; a last index still
  // negative after resolving, such as row -10 of 3 giving -7, also empties the range.
  const long last_column = std::min(static_cast<long>(columns) - 1, resolve(to.column, columns));
  const long last_row = std::min(static_cast<long>(rows) - 1, resolve(to.row, rows));
  if (first_column > last_column || first_row > last_row) return std::nullopt;
  return CellBox{static_cast<std::size_t>(first_column), static_cast<std::size_t>(last_column),
                 static_cast<std::size_t>(first_row), static_cast<std::size_t>(last_row)};
}

// Grid commands never reach here because apply handles them first, and no other branch matches
// them. A font name goes through require_font, which throws PdfError for an unknown face.
void apply_to_cell(CellStyle& cell, const TableSetting& setting) {
  if (const auto* font = std::get_if<FontCommand>(&setting)) {
    cell.font = require_font(font->font_name);
  } else if (const auto* size = std::get_if<FontSizeCommand>(&setting)) {
    cell.font_size = size->size;
  } else if (const auto* leading = std::get_if<LeadingCommand>(&setting)) {
    cell.leading = leading->leading;
  } else if (const auto* background = std::get_if<BackgroundCommand>(&setting)) {
    cell.background = background->color;
  } else if (const auto* text_color = std::get_if<TextColorCommand>(&setting)) {
    cell.text_color = text_color->color;
  } else if (const auto* vertical = std::get_if<VerticalAlignmentCommand>(&setting)) {
    cell.vertical_alignment = vertical->alignment;
  } else if (const auto* horizontal = std::get_if<HorizontalAlignmentCommand>(&setting)) {
    cell.horizontal_alignment = horizontal->alignment;
  } else if (const auto* border = std::get_if<InnerBorderCommand>(&setting)) {
    cell.inner_border = *border;
  } else if (const auto* padding = std::get_if<PaddingCommand>(&setting)) {
    switch (padding->side) {
      case CellSide::left:
        cell.left_padding = padding->padding;
        break;
      case CellSide::right:
        cell.right_padding = padding->padding;
        break;
      case CellSide::top:
        cell.top_padding = padding->padding;
        break;
      case CellSide::bottom:
        cell.bottom_padding = padding->padding;
        break;
    }
  }
}

// A null paragraph counts as no content. A paragraph wraps to the column minus both paddings, with
// unbounded height. A text cell is its line count times its leading, so 3 lines at leading 12 give
// 36.
double content_height(TableCell& cell, const CellStyle& style, double column_width) {
  if (auto* paragraph = std::get_if<std::shared_ptr<Paragraph>>(&cell)) {
    if (!*paragraph) return 0.0;
    const double width = column_width - style.left_padding - style.right_padding;
    return (*paragraph)->wrap(width, kUnboundedHeight).height;
  }
  return cell_lines(std::get<std::string>(cell), style, column_width).size() * style.leading;
}

}  // namespace

// Each segment between line feeds yields at least one line. For example, "a\n" gives "a" and an
// empty line.
std::vector<std::string> cell_lines(const std::string& text, const CellStyle& style,
                                    double column_width) {
  const double room = column_width - style.left_padding - style.right_padding;
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (true) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // The tolerance keeps a line that measures a hair over the room from being wrapped.
    if (string_width(line, style.font, style.font_size) <= room + kFitTolerance) {
      lines.emplace_back(line);
    } else {
      std::vector<std::string> wrapped = wrap_text(line, room, style.font, style.font_size);
      // An empty wrap result still keeps one empty line, so the cell keeps a line's height.
      if (wrapped.empty()) wrapped.emplace_back();
      for (std::string& part : wrapped) lines.push_back(std::move(part));
    }
    if (end == std::string_view::npos) return lines;
    // The + 1 also skips the line feed itself.
    rest.remove_prefix(end + 1);
  }
}

TableGrid::TableGrid(std::vector<TableRow> rows, std::vector<double> widths)
    : column_widths(std::move(widths)), row_count(rows.size()) {
  if (column_widths.empty()) throw PdfError("a table needs at least one column");
  column_lefts.push_back(0.0);
  for (const double width : column_widths) {
    // Written as a negation so that a NaN width is rejected along with negative ones. Widths 50
    // and 80 give lefts 0, 50 and 130.
    if (!(width >= 0.0)) throw PdfError("a table column cannot have a negative width");
    column_lefts.push_back(column_lefts.back() + width);
  }
  // Unfilled cells stay empty strings, so a short row's missing cells are empty text cells.
  cells.resize(row_count * columns(), std::string());
  for (std::size_t row = 0; row < row_count; ++row) {
    if (rows[row].size() > columns()) throw PdfError("a table row has more cells than columns");
    for (std::size_t column = 0; column < rows[row].size(); ++column) {
      cell(column, row) = std::move(rows[row][column]);
    }
  }
  styles.resize(cells.size());
  // A column has rows + 1 horizontal boundaries, and a row has columns + 1 vertical ones.
  horizontal_lines.resize((row_count + 1) * columns());
  vertical_lines.resize(row_count * (columns() + 1));
}

void TableGrid::apply(const TableStyle& style) {
  // Styles can no longer change once row heights exist, since heights depend on fonts, leading and
  // padding.
  if (!row_heights.empty()) throw PdfError("a table's style was set after it was laid out");
  // Commands apply in order, so a later command overrides an earlier one on the cells they share.
  for (const TableStyleCommand& command : style.commands()) {
    const std::optional<CellBox> box = resolve_range(command.from, command.to, columns(), rows());
    if (!box) continue;
    if (const auto* grid = std::get_if<GridCommand>(&command.setting)) {
      const LineStyle line{grid->width, grid->color};
      // Rows 1..2 of column 0 set horizontal boundaries 1, 2 and 3 of that column, and vertical
      // boundaries 0 and 1 of rows 1 and 2. This covers both the outline and the inner lines.
      for (std::size_t row = box->first_row; row <= box->last_row + 1; ++row) {
        for (std::size_t column = box->first_column; column <= box->last_column; ++column) {
          horizontal_line(column, row) = line;
        }
      }
      for (std::size_t row = box->first_row; row <= box->last_row; ++row) {
        for (std::size_t column = box->first_column; column <= box->last_column + 1; ++column) {
          vertical_line(column, row) = line;
        }
      }
      continue;
    }
    for (std::size_t row = box->first_row; row <= box->last_row; ++row) {
      for (std::size_t column = box->first_column; column <= box->last_column; ++column) {
        apply_to_cell(this->style(column, row), command.setting);
      }
    }
  }
}

void TableGrid::measure() {
  // A table with no rows keeps row_heights empty, so apply still accepts styles afterwards.
  if (!row_heights.empty() || row_count == 0) return;
  row_heights.resize(row_count);
  for (std::size_t row = 0; row < row_count; ++row) {
    double tallest = 0.0;
    for (std::size_t column = 0; column < columns(); ++column) {
      const CellStyle& cell_style = style(column, row);
      // An empty text cell still counts one line, so at the defaults it is 12 + 3 + 3 = 18 high.
      const double height = content_height(cell(column, row), cell_style, column_widths[column]) +
                            cell_style.top_padding + cell_style.bottom_padding;
      tallest = std::max(tallest, height);
    }
    row_heights[row] = tallest;
  }
}

}  // namespace pdf
