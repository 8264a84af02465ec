#pragma once
// The fifteen (label, value) lines of a design's information list, as the side-by-side block
// shows them.

#include <vector>

#include "analysis/design_details.h"
#include "pages/side_by_side_layout.h"

namespace pages {

// The date line is today's local date.
std::vector<InfoPair> information_list(const analysis::DesignDetails& details,
                                       long long machine_speed_spm, double bobbin_thread_ratio);

}  // namespace pages
