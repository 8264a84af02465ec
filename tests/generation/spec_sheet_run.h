#pragma once
// A spec-sheet run in a scratch directory: designs written by our own writers, the progress
// messages and standard error of the run captured, and the system's temporary location moved
// into the scratch directory so that leftovers of a run can be seen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "generation/spec_sheet_job.h"
#include "tests/pages/spec_sheet_fixture.h"
#include "tests/temporary_location.h"

namespace generation::testing {

using Progress = std::tuple<long long, long long, std::string>;

class SpecSheetRun {
 public:
  // Designs named "{name}.dst", each of `blocks` colour blocks.
  std::vector<std::string> designs(const std::vector<std::string>& names, int blocks = 2) const {
    std::vector<std::string> paths;
    const std::vector<std::uint32_t> palette = {0xCC2233, 0x2255CC, 0x22AA44, 0xEEBB00};
    for (const std::string& name : names) {
      paths.push_back(fixture_.design(
          name + ".dst",
          pages::testing::block_design({palette.begin(), palette.begin() + blocks}, 30)));
    }
    return paths;
  }

  std::string path(const std::string& name) const { return fixture_.scratch().file(name); }
  std::string temporary_location() const { return temporary_location_.path().string(); }

  // Runs generate_pdf and keeps its answer, its progress and its standard error.
  bool generate(const analysis::SpecSheetSettings& settings, const std::vector<std::string>& files,
                const std::optional<std::string>& output_path, bool separate) {
    progress.clear();
    ::testing::internal::CaptureStderr();
    const bool answer = generation::generate_pdf(
        settings, files, output_path, separate,
        [this](long long current, long long total, const std::string& message) {
          progress.emplace_back(current, total, message);
        },
        {});
    standard_error = ::testing::internal::GetCapturedStderr();
    return answer;
  }

  // What the runs left in the temporary location.
  std::vector<std::string> temporary_leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temporary_location()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  std::vector<Progress> progress;
  std::string standard_error;

 private:
  pages::testing::SpecSheetFixture fixture_;
  TemporaryLocation temporary_location_{fixture_.scratch().file("tmp")};
};

}  // namespace generation::testing
