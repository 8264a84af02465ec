/*
 * Splits a '/'-separated path into its directory part, last component, and that component's stem
 * and extension, and joins a directory with a name; split_file_name builds on last_path_component
 * and extension_start.
 */
#include "platform/files/path_names.h"

namespace files {
namespace {

constexpr char kSeparator = '/';

// Answers the offset of the extension's dot, or npos: "a.tar.gz" gives 5, so its extension is
// ".gz".
std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::string_view::npos;
  // A hidden file such as ".dst" is all name: the dots before the last one carry no stem.
  if (name.substr(0, dot).find_first_not_of('.') == std::string_view::npos) {
    return std::string_view::npos;
  }
  return dot;
}

}  // namespace

std::string last_path_component(std::string_view path) {
  const std::size_t separator = path.find_last_of(kSeparator);
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string directory_part(std::string_view path) {
  const std::size_t separator = path.find_last_of(kSeparator);
  if (separator == std::string_view::npos) return {};
  // A name at the root, "/x", keeps "/" as its directory, unlike the empty one a bare name gets.
  if (separator == 0) return std::string(1, kSeparator);
  return std::string(path.substr(0, separator));
}

NameParts split_file_name(std::string_view path) {
  const std::string name = last_path_component(path);
  const std::size_t dot = extension_start(name);
  if (dot == std::string::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string join_path(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  // No second separator is added: "/" and "a" give "/a".
  if (directory.back() == kSeparator) return directory + name;
  return directory + kSeparator + name;
}

}  // namespace files
