#include "conversion/output_naming.h"

#include <utility>

#include "conversion/path_names.h"
#include "platform/text/letter_case.h"
#include "platform/text/replace_all.h"

namespace conversion {
namespace {

constexpr std::string_view kOriginalNameToken = "{original_name}";
constexpr std::string_view kFormatToken = "{format}";

}  // namespace

std::string apply_file_naming_pattern(const std::string& input_path,
                                      const std::string& target_format,
                                      const std::string& pattern) {
  std::string name = pattern;
  // The stem goes in first, so a "{format}" inside the input's own name is replaced as well.
  text::replace_all(name, kOriginalNameToken, split_file_name(input_path).stem);
  text::replace_all(name, kFormatToken, text::to_lower_ascii(target_format));
  return name;
}

std::string generate_unique_filename(const std::string& base_path, const std::string& filename,
                                     const std::string& extension) {
  // Only a directory holding every number up to the largest long has no free name.
  return files::first_free_numbered_name(directory_part(base_path), split_file_name(filename).stem,
                                         extension)
      .value_or(files::NumberedName{})
      .path;
}

UniqueNameFinder::UniqueNameFinder(TakenTest taken) : taken_(std::move(taken)) {}

std::string UniqueNameFinder::find(const std::string& base_path, const std::string& filename,
                                   const std::string& extension) {
  const std::string directory = directory_part(base_path);
  const std::string stem = split_file_name(filename).stem;
  // NUL separates the parts: no path holds one.
  long& n = resume_at_[directory + '\0' + stem + '\0' + extension];
  for (;; ++n) {
    std::string candidate = numbered_name(directory, stem, extension, n);
    // The number found is kept, not the next one: when this name is not used after all, the
    // next search finds it free again, as a search from the start would.
    if (!taken_(candidate)) return candidate;
  }
}

}  // namespace conversion
