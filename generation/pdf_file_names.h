#pragma once
// Names of the spec-sheet PDFs: one per design from the user's pattern, and a free name beside a
// PDF that must not be overwritten.

#include <stdexcept>
#include <string>

// The first of "{stem}{extension}", "{stem} (1){extension}", "{stem} (2){extension}", ... in the
// path's directory that does not exist at the moment of the check. Reserves nothing.
std::string generate_unique_pdf_filename(const std::string& path);

// The separate PDF of a design: the pattern with every "{original_name}" replaced by the
// design's file name without its extension, in the output directory. Nothing else of the
// pattern is interpreted.
std::string separate_pdf_path(const std::string& output_directory, const std::string& design_path,
                              const std::string& filename_pattern);

// A run that needs the output path and was given none.
class MissingOutputPath : public std::invalid_argument {
 public:
  MissingOutputPath() : std::invalid_argument("no output path was given (--output_path)") {}
};
