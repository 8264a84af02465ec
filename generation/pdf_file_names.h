#pragma once
// Names of the spec-sheet PDFs: one per design from the user's pattern, and the checks that keep
// every name inside its folder. (A free name beside a taken one: choose_pdf_name, pdf_output.h.)

#include <stdexcept>
#include <string>

// The failures below keep their names outside the layer's namespace: a failure's type name is
// part of the trace a run writes.

// A run that needs the output path and was given none.
class MissingOutputPath : public std::invalid_argument {
 public:
  MissingOutputPath() : std::invalid_argument("no output path was given (--output_path)") {}
};

// A file-name pattern or output path that would put a PDF somewhere it may not go.
class UnusableOutputName : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

namespace generation {

// The file name of a design's separate PDF: the pattern with every "{original_name}" replaced by
// the design's file name without its extension. Nothing else of the pattern is interpreted.
std::string separate_pdf_name(const std::string& design_path, const std::string& filename_pattern);

// The separate PDF of a design: separate_pdf_name in the output directory.
std::string separate_pdf_path(const std::string& output_directory, const std::string& design_path,
                              const std::string& filename_pattern);

// Whether a name made from the pattern names a file inside its folder: not empty, not "." or
// "..", no path separator.
bool is_plain_file_name(const std::string& name);

// Throws UnusableOutputName for a pattern that is empty or holds a path separator: every name
// made from it would be empty or leave the output folder.
void check_filename_pattern(const std::string& filename_pattern);

// Throws UnusableOutputName for a combined output path that names a folder (an existing one, or
// one by its form: "", "/", "dir/", ".", ".."), and std::system_error(ENAMETOOLONG) for a file
// name longer than its folder allows.
void check_combined_output_path(const std::string& output_path);

}  // namespace generation
