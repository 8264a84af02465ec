#pragma once
// Path pieces the conversion layer names files by: the last component, its stem and extension,
// and joining a directory with a name (from the file layer), and the extension as a format is
// looked up and shown.

#include <string>
#include <string_view>

#include "platform/files/path_names.h"

namespace conversion {

using files::directory_part;
using files::join_path;
using files::last_path_component;
using files::NameParts;
using files::split_file_name;

// The lower-cased extension with its dot (".dst"), empty when the last component has none. A
// component whose text before the last dot is only dots (".dst", "..dst") has no extension.
std::string lower_extension(std::string_view path);

// The extension in capitals without its dot ("PES" for rose.pes), the way a design's format is
// shown and compared; empty when the last component has none.
std::string upper_extension_name(std::string_view path);

}  // namespace conversion
