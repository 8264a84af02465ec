/*
 * Finds the real design files kept under SAMPLES_DIR, in one folder per upper-case format name,
 * and hands them to tests as format-tagged entries, paths, file names or raw bytes. sample_files
 * lists the regular files of one folder sorted by path, and the other helpers build on it or on
 * the same folder layout. readable_sample_files walks the codec table and collects the samples of
 * each format that has a reader, in table order.
 */
#pragma once
// The real design files under SAMPLES_DIR, grouped by the format folder they sit in.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"

namespace embroidery::testing {

struct SampleFile {
  std::string format;  // upper case, as the folder is named
  std::filesystem::path path;
};

inline std::vector<SampleFile> sample_files(const std::string& format) {
  std::vector<SampleFile> files;
  const std::filesystem::path folder = std::filesystem::path(SAMPLES_DIR) / format;
  // A format with no sample folder gives an empty list, so tests loop over nothing instead of
  // failing.
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back({format, entry.path()});
  }
  // Directory iteration order is unspecified; sorting by path keeps test order and traces the same
  // from run to run.
  std::sort(files.begin(), files.end(),
            [](const SampleFile& a, const SampleFile& b) { return a.path < b.path; });
  return files;
}

inline std::vector<std::filesystem::path> sample_paths(const std::string& format) {
  std::vector<std::filesystem::path> paths;
  for (SampleFile& file : sample_files(format)) paths.push_back(std::move(file.path));
  return paths;
}

inline std::vector<std::string> sample_names(const std::string& format) {
  std::vector<std::string> names;
  for (const SampleFile& file : sample_files(format)) names.push_back(file.path.filename().string());
  return names;
}

inline std::vector<std::uint8_t> sample_bytes(const std::string& format, const std::string& name) {
  return read_file_bytes((std::filesystem::path(SAMPLES_DIR) / format / name).string());
}

// Samples of every format this library can read.
inline std::vector<SampleFile> readable_sample_files() {
  std::vector<SampleFile> files;
  for (const FormatCodec& codec : format_codecs()) {
    // Write-only codecs are skipped: their samples could not be read back.
    if (codec.read == nullptr) continue;
    for (SampleFile& file : sample_files(std::string(codec.name))) files.push_back(std::move(file));
  }
  return files;
}

}  // namespace embroidery::testing
