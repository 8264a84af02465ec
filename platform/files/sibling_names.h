#pragma once
// Names beside a file's name: numbered ones for when the name is taken, and the temporary name
// a file is written under before it is moved into place.

#include <climits>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>

namespace files {

// "{stem} ({n}){extension}", or "{stem}{extension}" for n = 0, in `directory`.
std::string numbered_name(const std::string& directory, const std::string& stem,
                          const std::string& extension, long n);

struct NumberedName {
  std::string path;
  long number = 0;
};

// The first of numbered_name(directory, stem, extension, n) for n from `first` to `last` that is
// not taken (name_taken), or none when every one of them is.
std::optional<NumberedName> first_free_numbered_name(const std::string& directory,
                                                     const std::string& stem,
                                                     const std::string& extension, long first = 0,
                                                     long last = std::numeric_limits<long>::max());

// Whether a file of that name exists: a dangling symbolic link counts, a name that cannot be
// examined at all (too long, in a directory that cannot be searched) does not.
bool name_taken(const std::string& path);

// 32 lower-case hexadecimal digits of a random version 4 UUID.
std::string random_uuid_hex();

// The most bytes a name in `directory` may hold (its NAME_MAX; 255 when it cannot tell).
std::size_t longest_name_in(const std::string& directory);

// The most bytes a path may hold (PATH_MAX counts the terminating NUL).
inline constexpr std::size_t kLongestPath = PATH_MAX - 1;

// `final_path` followed by ".tmp-{process id}-{uuid}": beside the final file, so that the
// rename into place stays on one file system, and unique to this process and call. When that
// would make the name longer than the directory allows (its NAME_MAX), or the whole path longer
// than a path may be, the part taken from the final name is cut back, at a character boundary,
// until it fits; the suffix that makes the name unique is always kept whole.
std::string temporary_path_for(const std::string& final_path);

// The same, for a directory whose names may hold at most `longest_name` bytes and a system whose
// paths may hold at most `longest_path` bytes.
std::string temporary_path_for(const std::string& final_path, std::size_t longest_name,
                               std::size_t longest_path);

}  // namespace files
