/*
 * Walks the designs in input order on the calling thread. Each one reports progress, checks the
 * output directory and pattern, then builds that design's content into a staged temporary file and
 * publishes it under the name its pattern gives.
 */
#include "generation/separate_pdfs.h"

#include <cerrno>
#include <system_error>

#include "conversion/path_names.h"
#include "generation/pdf_file_names.h"
#include "generation/pdf_output.h"
#include "generation/progress_reporter.h"
#include "platform/diagnostics.h"

namespace generation {
namespace {

void report_design_not_written(const std::string& design, const std::string& reason) {
  platform::write_diagnostic("Cannot write the PDF for " + design + ": " + reason);
}

// Builds and publishes the PDF of one design. A name that only this design makes unusable (empty,
// "." or "..", longer than the folder allows) costs only this design's PDF, which is reported;
// every other failure passes to the caller.
void generate_design_pdf(SpecSheetJob& job, const std::string& design,
                         const std::string& output_directory) {
  const std::string name = separate_pdf_name(design, job.settings().filename_pattern);
  // The pattern has already passed check_filename_pattern, so only the design's stem can spoil the
  // name: the pattern "{original_name}" with an empty stem gives "".
  if (!is_plain_file_name(name)) {
    report_design_not_written(design,
                              "the file-name pattern gives it the unusable name '" + name + "'");
    return;
  }
  files::StagedFile pdf(conversion::join_path(output_directory, name),
                        pdf_output_options(job.settings().overwrite_files));
  // The final name is fixed before the temporary file exists, so a run with every numbered name
  // taken throws before any layout work.
  choose_pdf_name(pdf);
  std::string temporary_path;
  try {
    temporary_path = pdf.create_temporary();
  } catch (const std::system_error& failure) {
    // Only a name too long for the folder is this design's own problem; any other error ends the
    // whole run.
    if (failure.code() != std::errc::filename_too_long) throw;
    report_design_not_written(design, failure.what());
    return;
  }
  // In separate mode content() gives an unreadable design a page saying so, so every design that
  // reaches here gets a PDF.
  job.build_document(temporary_path, job.content({design}));
  publish_pdf(pdf);
}

}  // namespace

void generate_separate_pdfs(SpecSheetJob& job, const std::vector<std::string>& files,
                            const std::optional<std::string>& output_directory,
                            const conversion::ProgressCallback& progress_callback) {
  const ProgressReporter progress(progress_callback, static_cast<long long>(files.size()));
  for (std::size_t index = 0; index < files.size(); ++index) {
    const std::string& design = files[index];
    progress(static_cast<long long>(index),
             "Generating PDF for " + conversion::last_path_component(design) + "...");
    // Checked inside the loop: an empty list never throws, and the progress for the first design
    // is sent before the throw.
    if (!output_directory) throw MissingOutputPath();
    check_filename_pattern(job.settings().filename_pattern);
    generate_design_pdf(job, design, *output_directory);
  }
  // Sent even for an empty list, as (0, 0, message).
  progress(static_cast<long long>(files.size()), "Finished generating all PDFs.");
}

}  // namespace generation
