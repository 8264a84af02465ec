#pragma once
// The temporary directory in which a combined run keeps one PDF per design and the summary PDF
// until they are merged: a new, uniquely named "qlw_merge_…" directory in the system's
// temporary location. Should the process be ended by a termination signal, the directory goes
// with everything in it.

#include <cstddef>
#include <string>

#include "platform/files/owned_files.h"

namespace generation {

class MergeDirectory {
 public:
  // Creates the directory; throws std::system_error when it cannot.
  MergeDirectory();

  const std::string& path() const { return path_; }
  // "{index}.pdf" with at least six digits: the design's place in the input, from 0.
  std::string page_path(std::size_t index) const;
  std::string summary_path() const;

  // Removes the directory when it is empty; answers whether it is gone.
  bool remove_if_empty();
  // Removes every file in the directory, then the directory, ignoring failures.
  void remove_with_files();

 private:
  std::string path_;
  files::OwnedDirectory directory_;
};

}  // namespace generation
