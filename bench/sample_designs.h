#pragma once
// The real sample designs that our readers read, in a stable order, for the benchmarks.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"

inline std::vector<std::string> readable_sample_designs() {
  std::vector<std::string> paths;
  for (const auto& folder : std::filesystem::directory_iterator(SAMPLES_DIR)) {
    if (!folder.is_directory()) continue;
    const embroidery::FormatCodec* codec =
        embroidery::codec_for_name(folder.path().filename().string());
    if (codec == nullptr || codec->read == nullptr) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder.path()))
      if (file.is_regular_file()) paths.push_back(file.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// `count` designs: the samples in order, repeated when there are fewer.
inline std::vector<std::string> sample_design_list(std::size_t count) {
  const std::vector<std::string> samples = readable_sample_designs();
  std::vector<std::string> designs;
  for (std::size_t i = 0; i < count && !samples.empty(); ++i)
    designs.push_back(samples[i % samples.size()]);
  return designs;
}
