#pragma once
// A table of fixed column widths whose cells hold plain text (lines split at '\n', and wrapped
// where they do not fit the cell) or a paragraph (wrapped to the cell). Rows are as tall as their
// tallest cell plus padding. Cells default to Helvetica 10 on 12 pt leading in black, padding 6
// left and right and 3 top and bottom, aligned bottom-left; style commands change ranges of cells
// (table_style.h). The table splits across pages between rows, repeating its first rows atop every
// further part when asked to (a header); it sits centred in the frame unless told otherwise.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/pdf/flowable.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/table_style.h"

namespace pdf {

struct TableGrid;

using TableCell = std::variant<std::string, std::shared_ptr<Paragraph>>;
using TableRow = std::vector<TableCell>;

class Table : public Flowable {
 public:
  // A row may have fewer cells than there are columns (the rest are empty), not more. Throws
  // PdfError for more cells than columns, no columns, a negative width, or a style command
  // naming an unknown font.
  Table(std::vector<TableRow> rows, std::vector<double> column_widths,
        const TableStyle& style = {});

  // Applies further commands after those given so far; only before the table is laid out.
  void set_style(const TableStyle& style);
  void set_alignment(HorizontalAlignment alignment) { alignment_ = alignment; }
  // The first `count` rows head every part after a split as well; a split never separates them
  // from the first row after them. Only before the table is laid out.
  void set_repeat_rows(std::size_t count) { repeat_rows_ = count; }

  Size wrap(double available_width, double available_height) override;
  void draw() override;
  FlowableList split(double available_width, double available_height, bool frame_is_empty) override;
  HorizontalAlignment alignment() const override { return alignment_; }

  // The rows this part draws, repeated ones included.
  std::size_t row_count() const { return shown_rows().size(); }

 private:
  Table(std::shared_ptr<TableGrid> grid, std::size_t begin, std::size_t end,
        HorizontalAlignment alignment, std::size_t repeat_rows);

  // The grid rows this part draws, top to bottom: the repeated rows when the part continues the
  // table, then [begin_, end_).
  std::vector<std::size_t> shown_rows() const;
  // The rows a part starting at begin_ repeats above its own.
  std::size_t repeated_count() const { return begin_ > 0 ? repeat_rows_ : 0; }

  std::shared_ptr<TableGrid> grid_;  // shared with the parts of a split
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  HorizontalAlignment alignment_ = HorizontalAlignment::centre;
  std::size_t repeat_rows_ = 0;
};

}  // namespace pdf
