#pragma once
// Spec sheets in separate mode: one PDF per design, named from the job's file-name pattern
// in the output directory, built one after another on the calling thread.

#include <optional>
#include <string>
#include <vector>

#include "conversion/progress.h"
#include "generation/spec_sheet_job.h"

namespace generation {

// Throws when a document cannot be built or moved into place, or when the file-name pattern
// would put PDFs outside the output directory; the PDFs of the designs before it stay. A design
// whose own name makes its PDF's name unusable is reported and gets no PDF.
void generate_separate_pdfs(SpecSheetJob& job, const std::vector<std::string>& files,
                            const std::optional<std::string>& output_directory,
                            const conversion::ProgressCallback& progress_callback);

}  // namespace generation
