#pragma once
// Whole small files as text, for tests that set up and inspect files by hand.

#include <fstream>
#include <iterator>
#include <string>

namespace test_files {

inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Empty when the file cannot be read.
inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_files
