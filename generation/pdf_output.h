#pragma once
// A spec-sheet PDF on its way to its final name, through the same staged writing as converted
// designs: built as an unnamed file (or under a temporary name of its own), then put in place in
// one step, never over a file that appeared meanwhile unless overwriting is on.

#include <string>
#include <utility>

#include "platform/files/staged_file.h"

namespace generation {

// Unlike a converted design, a PDF's name is not held by a placeholder while it is built: a
// combined run takes minutes, and an empty file would show under the name all that time. A file
// that takes the name meanwhile moves the PDF to the next numbered name when it is published.
files::StagedFile::Options pdf_output_options(bool overwrite_files);

// Fixes the PDF's final name; throws std::runtime_error when it and all its numbered names are
// taken.
void choose_pdf_name(files::StagedFile& pdf);

// Publishes the built PDF and answers its name; throws std::system_error naming the PDF and the
// cause.
std::string publish_pdf(files::StagedFile& pdf);

// Builds the PDF under its temporary name with `build(temporary_path)` and publishes it.
template <typename Build>
std::string build_and_publish(files::StagedFile& pdf, Build&& build) {
  std::forward<Build>(build)(pdf.create_temporary());
  return publish_pdf(pdf);
}

}  // namespace generation
