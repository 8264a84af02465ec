#pragma once
// One spec-sheet run: its page layout, the notes, whether every design gets a PDF of its own, and
// the cache every design of the run is read through. It assembles the content of the run's
// documents and builds them.

#include <optional>
#include <string>
#include <vector>

#include "analysis/notes_map.h"
#include "analysis/pattern_cache.h"
#include "analysis/spec_sheet_settings.h"
#include "conversion/progress.h"
#include "pages/page_layout.h"
#include "platform/pdf/flowable.h"

namespace generation {

class SpecSheetJob {
 public:
  SpecSheetJob(analysis::SpecSheetSettings settings, analysis::NotesMap notes, bool separate_mode);

  const analysis::SpecSheetSettings& settings() const { return layout_.settings(); }
  const pages::PageLayout& layout() const { return layout_; }
  analysis::PatternCache& patterns() { return patterns_; }
  bool separate_mode() const { return separate_mode_; }

  // A section per readable design, in input order, with the run sheet summary at the end of a
  // combined document of several designs. A design that cannot be read gets its own page in
  // separate mode and is named under the summary in combined mode.
  pdf::FlowableList content(const std::vector<std::string>& files);
  // The pages of the designs among `files` that cannot be read, for a combined document that
  // would otherwise have no page at all.
  pdf::FlowableList unreadable_content(const std::vector<std::string>& files);
  // The run sheet summary alone, from the designs' details without any preview; designs that
  // cannot be read are left out of the table and named under it. Empty when none can be read.
  pdf::FlowableList summary_only_content(const std::vector<std::string>& files);

  // Builds one document from the content at `path`, with the page header on every page.
  void build_document(const std::string& path, pdf::FlowableList content) const {
    layout_.build_document(path, std::move(content));
  }

 private:
  pages::PageLayout layout_;
  analysis::NotesMap notes_;
  bool separate_mode_;
  analysis::PatternCache patterns_;
};

// Builds one PDF per design (separate_files) or one combined PDF at output_path; answers
// whether the job succeeded. A failure is written to standard error with a trace.
bool generate_pdf(const analysis::SpecSheetSettings& settings,
                  const std::vector<std::string>& files,
                  const std::optional<std::string>& output_path, bool separate_files,
                  const conversion::ProgressCallback& progress_callback,
                  const analysis::NotesMap& notes);

}  // namespace generation
