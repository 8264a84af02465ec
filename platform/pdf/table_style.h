#pragma once
// Style commands for tables, applied in order to ranges of cells. A range runs from one
// (column, row) corner to the other, both included; a negative index counts from the end, -1
// being the last column or row. Parts of a range outside the table are ignored.

#include <string>
#include <variant>
#include <vector>

#include "platform/pdf/color.h"
#include "platform/pdf/flowable.h"

namespace pdf {

struct CellIndex {
  int column = 0;
  int row = 0;
};

enum class VerticalAlignment { top, middle, bottom };
enum class CellSide { left, right, top, bottom };

struct FontCommand {
  std::string font_name;
};
struct FontSizeCommand {
  double size = 10.0;
};
struct LeadingCommand {
  double leading = 12.0;
};
struct BackgroundCommand {
  Color color;
};
struct TextColorCommand {
  Color color;
};
// Lines around and between all cells of the range.
struct GridCommand {
  double width = 1.0;
  Color color;
};
struct VerticalAlignmentCommand {
  VerticalAlignment alignment = VerticalAlignment::bottom;
};
struct HorizontalAlignmentCommand {
  HorizontalAlignment alignment = HorizontalAlignment::left;
};
struct PaddingCommand {
  CellSide side = CellSide::left;
  double padding = 0.0;
};
// A rectangle stroked inside each cell of the range, `inset` in from its edges, over the
// background and under the contents.
struct InnerBorderCommand {
  double inset = 0.0;
  double width = 1.0;
  Color color;
};

using TableSetting = std::variant<FontCommand, FontSizeCommand, LeadingCommand, BackgroundCommand,
                                  TextColorCommand, GridCommand, VerticalAlignmentCommand,
                                  HorizontalAlignmentCommand, PaddingCommand, InnerBorderCommand>;

struct TableStyleCommand {
  CellIndex from;
  CellIndex to;
  TableSetting setting;
};

class TableStyle {
 public:
  TableStyle& add(CellIndex from, CellIndex to, TableSetting setting) {
    commands_.push_back({from, to, std::move(setting)});
    return *this;
  }
  TableStyle& font(CellIndex from, CellIndex to, std::string name) {
    return add(from, to, FontCommand{std::move(name)});
  }
  TableStyle& font_size(CellIndex from, CellIndex to, double size) {
    return add(from, to, FontSizeCommand{size});
  }
  TableStyle& leading(CellIndex from, CellIndex to, double leading) {
    return add(from, to, LeadingCommand{leading});
  }
  TableStyle& background(CellIndex from, CellIndex to, Color color) {
    return add(from, to, BackgroundCommand{color});
  }
  TableStyle& text_color(CellIndex from, CellIndex to, Color color) {
    return add(from, to, TextColorCommand{color});
  }
  TableStyle& grid(CellIndex from, CellIndex to, double width, Color color) {
    return add(from, to, GridCommand{width, color});
  }
  TableStyle& vertical_alignment(CellIndex from, CellIndex to, VerticalAlignment alignment) {
    return add(from, to, VerticalAlignmentCommand{alignment});
  }
  TableStyle& horizontal_alignment(CellIndex from, CellIndex to, HorizontalAlignment alignment) {
    return add(from, to, HorizontalAlignmentCommand{alignment});
  }
  TableStyle& padding(CellIndex from, CellIndex to, CellSide side, double padding) {
    return add(from, to, PaddingCommand{side, padding});
  }

  TableStyle& inner_border(CellIndex from, CellIndex to, double inset, double width, Color color) {
    return add(from, to, InnerBorderCommand{inset, width, color});
  }

  const std::vector<TableStyleCommand>& commands() const { return commands_; }

 private:
  std::vector<TableStyleCommand> commands_;
};

}  // namespace pdf
