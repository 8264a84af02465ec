#include "generation/pdf_file_names.h"

#include "formats/output_naming.h"
#include "formats/path_names.h"
#include "platform/text/replace_all.h"

namespace {

constexpr std::string_view kOriginalNameToken = "{original_name}";

}  // namespace

std::string generate_unique_pdf_filename(const std::string& path) {
  return formats::generate_unique_filename(path, path, formats::split_file_name(path).extension);
}

std::string separate_pdf_path(const std::string& output_directory, const std::string& design_path,
                              const std::string& filename_pattern) {
  const std::string stem = formats::split_file_name(design_path).stem;
  std::string name = filename_pattern;
  text::replace_all(name, kOriginalNameToken, stem);
  return formats::join_path(output_directory, name);
}
