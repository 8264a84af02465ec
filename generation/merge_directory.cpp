/*
 * Creates a uniquely named directory in the system's temporary location and derives from its path
 * the names of the per-design pages and the summary inside it. Removal first deletes each entry,
 * then the directory itself.
 */
#include "generation/merge_directory.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace generation {
namespace {

constexpr const char* kNamePattern = "qlw_merge_XXXXXX";
constexpr const char* kSummaryName = "999999_summary.pdf";

}  // namespace

MergeDirectory::MergeDirectory() {
  const std::string pattern = (std::filesystem::temp_directory_path() / kNamePattern).string();
  // A non-zero result is an error number, reported under the generic category.
  if (const int error = directory_.create_unique(pattern)) {
    throw std::system_error(error, std::generic_category(),
                            "cannot create the temporary merge directory");
  }
  path_ = directory_.path();
}

std::string MergeDirectory::page_path(std::size_t index) const {
  char name[32];
  // Zero-padded to six digits: index 7 gives "000007.pdf", and an index of a million or more
  // simply gets more digits.
  std::snprintf(name, sizeof name, "%06zu.pdf", index);
  return path_ + "/" + name;
}

std::string MergeDirectory::summary_path() const {
  return path_ + "/" + kSummaryName;
}

bool MergeDirectory::remove_if_empty() {
  return directory_.remove_if_empty();
}

void MergeDirectory::remove_with_files() {
  std::error_code error;
  // Every file in it is this run's own: the directory's name was new.
  for (std::filesystem::directory_iterator entry(path_, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code ignored;
    std::filesystem::remove(entry->path(), ignored);
  }
  remove_if_empty();
}

}  // namespace generation
