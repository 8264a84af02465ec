#include "generation/separate_pdfs.h"

#include "formats/output_naming.h"
#include "formats/path_names.h"
#include "generation/file_placement.h"
#include "generation/pdf_file_names.h"
#include "generation/progress_reporter.h"

void generate_separate_pdfs(PDFGenerator& generator, const std::vector<std::string>& files,
                            const std::optional<std::string>& output_directory,
                            const ProgressCallback& progress_callback) {
  const ProgressReporter progress(progress_callback, static_cast<long long>(files.size()));
  for (std::size_t index = 0; index < files.size(); ++index) {
    const std::string& design = files[index];
    progress(static_cast<long long>(index),
             "Generating PDF for " + formats::last_path_component(design) + "...");
    if (!output_directory) throw MissingOutputPath();
    std::string pdf_path = separate_pdf_path(*output_directory, design, generator.filename_pattern);
    if (!generator.overwrite_files && file_exists(pdf_path))
      pdf_path = generate_unique_pdf_filename(pdf_path);
    build_into_place(formats::temporary_path_for(pdf_path), pdf_path, [&](const std::string& path) {
      generator._build_document(path, generator._build_pdf_content({design}));
    });
  }
  progress(static_cast<long long>(files.size()), "Finished generating all PDFs.");
}
