#pragma once
// The temporary directory in which a combined run keeps one PDF per design and the summary PDF
// until they are merged: a new, uniquely named "qlw_merge_…" directory in the system's
// temporary location.

#include <cstddef>
#include <string>

class MergeDirectory {
 public:
  // Creates the directory; throws std::system_error when it cannot.
  MergeDirectory();

  const std::string& path() const { return path_; }
  // "{index}.pdf" with at least six digits: the design's place in the input, from 0.
  std::string page_path(std::size_t index) const;
  std::string summary_path() const;

  // Removes the directory when it is empty; answers whether it is gone.
  bool remove_if_empty() const;

 private:
  std::string path_;
};
