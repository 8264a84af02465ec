#pragma once
// How output files are named: the user's naming pattern, free names beside taken ones, and the
// temporary name a design is written under before it is moved into place.

#include <climits>
#include <cstddef>
#include <functional>
#include <map>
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

// Whether a file of that name exists, as generate_unique_filename asks it: a dangling symbolic
// link counts, a name that cannot be examined at all does not.
bool name_taken(const std::string& path);

// generate_unique_filename for the many outputs of one run. It remembers, for each directory,
// stem and extension, the number where its last search stopped, and starts the next search
// there instead of at the name itself: a folder that receives the same name many times costs
// one look per output rather than one per earlier output. A name it passed was taken when it
// looked; while nothing frees such a name during the run, the names are exactly those of
// generate_unique_filename.
class UniqueNameFinder {
 public:
  using TakenTest = std::function<bool(const std::string& path)>;

  explicit UniqueNameFinder(TakenTest taken = name_taken);

  std::string find(const std::string& base_path, const std::string& filename,
                   const std::string& extension);

 private:
  TakenTest taken_;
  std::map<std::string, long> resume_at_;  // by directory, stem and extension
};

// "{stem} ({n}){extension}", or "{stem}{extension}" for n = 0, in `directory`.
std::string numbered_name(const std::string& directory, const std::string& stem,
                          const std::string& extension, long n);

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

}  // namespace formats
