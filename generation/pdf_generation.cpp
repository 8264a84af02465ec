// The spec-sheet job: one PDF per design, or one combined PDF. A PDF appears under its final
// name only once it is complete.
#include "analysis/pdf_generator.h"
#include "generation/combined_pdf.h"
#include "generation/separate_pdfs.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"

bool PDFGenerator::generate_pdf(const std::vector<std::string>& files,
                                const std::optional<std::string>& output_path, bool separate_files,
                                const ProgressCallback& progress_callback,
                                const NotesMap& notes_map) {
  try {
    _set_page_geometry();
    _separate_mode = separate_files;
    this->notes_map = notes_map;
    _prepare_logo();
    if (separate_files) {
      generate_separate_pdfs(*this, files, output_path, progress_callback);
    } else {
      generate_combined_pdf(*this, files, output_path, progress_callback,
                            design_page_renderer(*this));
    }
    return true;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    write_diagnostic_with_trace("Error during PDF generation: " + describe_failure(failure).message,
                                failure);
    return false;
  }
}
