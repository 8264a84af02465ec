#pragma once
// Path pieces the conversion layer names files by: the last component, its stem and extension,
// and joining a directory with a name. Paths use the platform's separators.

#include <string>
#include <string_view>

namespace formats {

// The text after the last separator; the whole path when there is none.
std::string last_path_component(std::string_view path);

// Everything before the last component, without the trailing separator; empty for a bare name.
std::string directory_part(std::string_view path);

// The lower-cased extension with its dot (".dst"), empty when the last component has none. A
// component whose text before the last dot is only dots (".dst", "..dst") has no extension.
std::string lower_extension(std::string_view path);

// The extension in capitals without its dot ("PES" for rose.pes), the way a design's format is
// shown and compared; empty when the last component has none.
std::string upper_extension_name(std::string_view path);

struct NameParts {
  std::string stem;
  std::string extension;  // keeps its case; empty when there is none
};

// Splits the last component of a path into stem and extension by the rule above.
NameParts split_file_name(std::string_view path);

// The directory joined with a name; the bare name when the directory is empty.
std::string join_path(const std::string& directory, const std::string& name);

}  // namespace formats
