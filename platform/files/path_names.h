#pragma once
// Pieces of a path: the last component, its stem and extension, the directory before it, and
// joining a directory with a name. Paths use the platform's separator.

#include <string>
#include <string_view>

namespace files {

// The text after the last separator; the whole path when there is none.
std::string last_path_component(std::string_view path);

// Everything before the last component, without the trailing separator; empty for a bare name.
std::string directory_part(std::string_view path);

struct NameParts {
  std::string stem;
  std::string extension;  // with its dot, in its own case; empty when there is none
};

// Splits the last component of a path at its last dot. A component whose text before the last
// dot is only dots (".dst", "..dst") is all stem.
NameParts split_file_name(std::string_view path);

// The directory joined with a name; the bare name when the directory is empty.
std::string join_path(const std::string& directory, const std::string& name);

}  // namespace files
