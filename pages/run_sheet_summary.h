#pragma once
// The run sheet summary that closes a combined spec sheet: one table row per design, in the
// order of the document.

#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "pages/page_layout.h"
#include "platform/pdf/flowable.h"

namespace pages {

// `left_out` names the designs of the run that could not be read, under the table.
pdf::FlowableList summary_section(const PageLayout& layout,
                                  const std::vector<analysis::DesignEntry>& entries,
                                  const std::vector<std::string>& left_out = {});

}  // namespace pages
