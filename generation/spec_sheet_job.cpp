// The spec-sheet job: one PDF per design, or one combined PDF. A PDF appears under its final
// name only once it is complete.
#include "generation/spec_sheet_job.h"

#include "generation/combined_pdf.h"
#include "generation/separate_pdfs.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"

namespace generation {

// The settings move into the layout, which serves them back through settings(); the pattern cache
// starts empty for each job.
SpecSheetJob::SpecSheetJob(analysis::SpecSheetSettings settings, analysis::NotesMap notes,
                           bool separate_mode)
    : layout_(std::move(settings)), notes_(std::move(notes)), separate_mode_(separate_mode) {}

// Maps every failure to a diagnostic and a false result, so no exception leaves this function.
bool generate_pdf(const analysis::SpecSheetSettings& settings,
                  const std::vector<std::string>& files,
                  const std::optional<std::string>& output_path, bool separate_files,
                  const conversion::ProgressCallback& progress_callback,
                  const analysis::NotesMap& notes) {
  try {
    // A fresh job for each call, so patterns read in one call are not cached for the next.
    SpecSheetJob job(settings, notes, separate_files);
    if (separate_files) {
      generate_separate_pdfs(job, files, output_path, progress_callback);
    } else {
      // The renderer lays pages out through this same job, sharing its settings, notes and cache.
      generate_combined_pdf(job, files, output_path, progress_callback, design_page_renderer(job));
    }
    return true;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    platform::write_diagnostic_with_trace(
        "Error during PDF generation: " + platform::describe_failure(failure).message, failure);
    return false;
  }
}

}  // namespace generation
