#pragma once
// One design's part of a spec sheet: the heading, the information list beside the preview, the
// footnote, the user's note and the colour section, ending with a page break; or, for a design
// that cannot be read, the heading and why.

#include <string>

#include "analysis/design_details.h"
#include "analysis/pattern_cache.h"
#include "pages/page_layout.h"
#include "platform/pdf/flowable.h"

namespace pages {

// A design without a preview in its details gets one drawn from the cache here.
pdf::FlowableList design_section(const PageLayout& layout, analysis::PatternCache& cache,
                                 const std::string& file_path,
                                 const analysis::DesignDetails& details);

// The page of a design that cannot be read, saying why: the heading and one sentence.
pdf::FlowableList unreadable_section(const PageLayout& layout, const std::string& file_path,
                                     const std::string& failure);

}  // namespace pages
