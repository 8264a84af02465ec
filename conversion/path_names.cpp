/*
 * Derives a path's extension in the two spellings the conversion layer compares: lower case with
 * the dot, and upper case without it.
 */
#include "conversion/path_names.h"

#include "platform/text/letter_case.h"

namespace conversion {

std::string lower_extension(std::string_view path) {
  return text::to_lower_ascii(split_file_name(path).extension);
}

std::string upper_extension_name(std::string_view path) {
  const std::string extension = split_file_name(path).extension;
  return extension.empty() ? std::string() : text::to_upper_ascii(extension.substr(1));
}

}  // namespace conversion
