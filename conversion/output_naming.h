#pragma once
// How output files are named: the user's naming pattern, free names beside taken ones, and the
// temporary name a design is written under before it is moved into place.

#include <functional>
#include <map>
#include <string>

#include "platform/files/sibling_names.h"

namespace conversion {

// `pattern` with every "{original_name}" replaced by the stem of the input's last component,
// then every "{format}" by the target format in lower case. No extension is added.
std::string apply_file_naming_pattern(const std::string& input_path,
                                      const std::string& target_format, const std::string& pattern);

// In the directory of `base_path`: "{stem}{extension}" with the stem of `filename`'s last
// component when no file has that name, else the first free "{stem} (n){extension}". Only tests
// for existence; creates nothing.
std::string generate_unique_filename(const std::string& base_path, const std::string& filename,
                                     const std::string& extension);

// Numbered and temporary names beside a final name come from the file layer; a name counts as
// taken as files::name_taken says.
using files::kLongestPath;
using files::longest_name_in;
using files::name_taken;
using files::numbered_name;
using files::random_uuid_hex;
using files::temporary_path_for;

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

}  // namespace conversion
