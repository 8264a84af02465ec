/*
 * Adapts staged files to spec-sheet PDFs. An existing file is replaced only when overwriting is
 * on, and no placeholder holds the name. Choosing a name throws when none is free, and a failure
 * to publish is thrown again naming the PDF.
 */
#include "generation/pdf_output.h"

#include <stdexcept>
#include <system_error>

#include "conversion/path_names.h"

namespace generation {

files::StagedFile::Options pdf_output_options(bool overwrite_files) {
  return {.replace_existing = overwrite_files, .reserve_name = false};
}

void choose_pdf_name(files::StagedFile& pdf) {
  if (!pdf.choose_final_name()) {
    throw std::runtime_error("Could not allocate unique filename for " +
                             conversion::last_path_component(pdf.final_path()));
  }
}

std::string publish_pdf(files::StagedFile& pdf) {
  try {
    return pdf.publish();
  } catch (const std::system_error& failure) {
    throw std::system_error(
        failure.code(),
        "cannot move " + conversion::last_path_component(pdf.final_path()) + " into place");
  }
}

}  // namespace generation
