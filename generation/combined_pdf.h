#pragma once
// Spec sheets in combined mode: every design laid out into a temporary PDF of its own on a pool
// of worker threads, the pages merged in input order (a bounded number of files open at once)
// with the run sheet summary appended, the result written under a temporary name of the run's
// own and moved into place in one step. When no page can be merged, the whole PDF is laid out
// again in one pass (the sequential fallback).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/progress.h"
#include "generation/spec_sheet_job.h"

namespace generation {

// Lays one design out into a PDF at `page_path`; throws when it cannot.
using PageRenderer =
    std::function<void(const std::string& design_path, const std::string& page_path)>;

// The job's own layout of a single design.
PageRenderer design_page_renderer(SpecSheetJob& job);

// Throws when the run cannot finish (an output path that names a folder or is too long, no
// temporary directory, the merge, the output file); the run's temporary files go with it, and
// the output's final name keeps what it had. A page that fails to render is reported and left
// out.
void generate_combined_pdf(SpecSheetJob& job, const std::vector<std::string>& files,
                           const std::optional<std::string>& output_path,
                           const conversion::ProgressCallback& progress_callback,
                           const PageRenderer& render_page);

}  // namespace generation
