#pragma once
// The sewing order of a design: one row per colour block in the order the machine sews them, so
// that an operator can thread the machine stop by stop. A colour sewn at several stops appears at
// each of them (the colour chart merges them).

#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "pages/page_layout.h"
#include "platform/pdf/flowable.h"
#include "preview/color_values.h"

namespace pages {

// The heading "Sewing Order" and the table, whose header row heads every page it runs onto.
// `swatches` holds the colour the preview draws each block in. A design of a format without
// colours names its rows "Stop 1", "Stop 2", ....
pdf::FlowableList sewing_order_section(const PageLayout& layout,
                                       const analysis::DesignDetails& details,
                                       const std::vector<preview::Rgb>& swatches,
                                       bool format_without_colors);

}  // namespace pages
