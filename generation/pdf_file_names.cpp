/*
 * Makes the file names of per-design PDFs by putting the design's stem into the user's pattern. It
 * also checks patterns and combined output paths, throwing UnusableOutputName for a name that
 * would leave or name a folder, and std::system_error for one that is too long.
 */
#include "generation/pdf_file_names.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "conversion/output_naming.h"
#include "conversion/path_names.h"
#include "platform/text/replace_all.h"

namespace generation {
namespace {

constexpr std::string_view kOriginalNameToken = "{original_name}";
constexpr char kSeparator = '/';

}  // namespace

std::string separate_pdf_name(const std::string& design_path, const std::string& filename_pattern) {
  std::string name = filename_pattern;
  // Every occurrence is replaced: the pattern "{original_name}_sheet.pdf" for "/in/rose.pes" gives
  // "rose_sheet.pdf".
  text::replace_all(name, kOriginalNameToken, conversion::split_file_name(design_path).stem);
  return name;
}

std::string separate_pdf_path(const std::string& output_directory, const std::string& design_path,
                              const std::string& filename_pattern) {
  return conversion::join_path(output_directory, separate_pdf_name(design_path, filename_pattern));
}

bool is_plain_file_name(const std::string& name) {
  // Only '/' counts as a separator here.
  return !name.empty() && name != "." && name != ".." && name.find(kSeparator) == std::string::npos;
}

void check_filename_pattern(const std::string& filename_pattern) {
  if (filename_pattern.empty()) throw UnusableOutputName("the PDF file-name pattern is empty");
  // A design's name never holds a separator, so only the pattern can bring one in.
  if (filename_pattern.find(kSeparator) != std::string::npos) {
    throw UnusableOutputName("the PDF file-name pattern '" + filename_pattern +
                             "' holds a path separator; a PDF may not leave the output folder");
  }
}

void check_combined_output_path(const std::string& output_path) {
  // A path ending in a separator, or "." or "..", gives a last component that fails
  // is_plain_file_name below.
  const std::string name = conversion::last_path_component(output_path);
  std::error_code ignored;
  // With the error_code overload a path that does not exist, or cannot be examined, is not a
  // directory, so a new file name passes.
  if (!is_plain_file_name(name) || std::filesystem::is_directory(output_path, ignored)) {
    throw UnusableOutputName("the output path '" + output_path +
                             "' names a folder; a combined PDF needs a file name");
  }
  // Compares the name's length with the longest name the containing folder accepts.
  if (name.size() > conversion::longest_name_in(conversion::directory_part(output_path))) {
    throw std::system_error(ENAMETOOLONG, std::generic_category(),
                            "the output file name is longer than its folder allows");
  }
}

}  // namespace generation
