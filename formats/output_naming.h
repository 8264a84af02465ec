#pragma once
// How output files are named: the user's naming pattern, free names beside taken ones, and the
// temporary name a design is written under before it is moved into place.

#include <string>

namespace formats {

// `pattern` with every "{original_name}" replaced by the stem of the input's last component,
// then every "{format}" by the target format in lower case. No extension is added.
std::string apply_file_naming_pattern(const std::string& input_path,
                                      const std::string& target_format, const std::string& pattern);

// In the directory of `base_path`: "{stem}{extension}" with the stem of `filename`'s last
// component when no file has that name, else the first free "{stem} (n){extension}". Only tests
// for existence; creates nothing.
std::string generate_unique_filename(const std::string& base_path, const std::string& filename,
                                     const std::string& extension);

// "{stem} ({n}){extension}", or "{stem}{extension}" for n = 0, in `directory`.
std::string numbered_name(const std::string& directory, const std::string& stem,
                          const std::string& extension, long n);

// 32 lower-case hexadecimal digits of a random version 4 UUID.
std::string random_uuid_hex();

// `final_path` followed by ".tmp-{process id}-{uuid}": beside the final file, so that the
// rename into place stays on one file system, and unique to this process and call.
std::string temporary_path_for(const std::string& final_path);

}  // namespace formats
