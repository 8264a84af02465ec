#include "generation/merge_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kNamePattern = "qlw_merge_XXXXXX";
constexpr const char* kSummaryName = "999999_summary.pdf";

}  // namespace

MergeDirectory::MergeDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / kNamePattern).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot create the temporary merge directory");
  }
  path_ = pattern;
}

std::string MergeDirectory::page_path(std::size_t index) const {
  char name[32];
  std::snprintf(name, sizeof name, "%06zu.pdf", index);
  return path_ + "/" + name;
}

std::string MergeDirectory::summary_path() const {
  return path_ + "/" + kSummaryName;
}

bool MergeDirectory::remove_if_empty() const {
  std::error_code error;
  return std::filesystem::remove(path_, error) && !error;
}
