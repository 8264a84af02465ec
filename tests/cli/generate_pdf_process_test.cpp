// generate_pdf through the real executable, over real design files: the protocol of a combined and
// a separate run, and a job ended by SIGKILL at any moment never leaves a broken PDF under the
// final name.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/cli/backend_process.h"
#include "tests/platform/pdf/pdf_inspection.h"
#include "tests/temporary_location.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<std::string> sample_designs() {
  return {(kSamples / "PES" / "Flower.pes").string(), (kSamples / "DST" / "fat-cat.dst").string(),
          (kSamples / "JEF" / "Cake 3 - Food.jef").string(),
          (kSamples / "VP3" / "scene-premier.vp3").string()};
}

std::vector<std::string> arguments(const std::vector<std::string>& designs, const fs::path& output,
                                   bool separate) {
  return {"--action",
          "generate_pdf",
          "--files",
          json(designs).dump(),
          "--output_path",
          output.string(),
          "--separate_files",
          separate ? "true" : "false",
          "--copyright_message",
          "Studio"};
}

std::vector<json> progress_of(const BackendRun& run) {
  std::vector<json> progress;
  for (const std::string& line : run.output_lines())
    if (line.starts_with("PROGRESS:")) progress.push_back(json::parse(line.substr(9)));
  return progress;
}

class GeneratePdfProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& design : sample_designs())
      if (!fs::exists(design)) GTEST_SKIP() << "sample missing: " << design;
  }
  ScratchDirectory scratch_;
};

TEST_F(GeneratePdfProcess, CombinedRunOverRealDesigns) {
  std::vector<std::string> designs = sample_designs();
  designs.push_back((scratch_.path() / "absent.pes").string());
  const fs::path output = scratch_.path() / "sheets.pdf";
  const BackendRun run = run_backend_process(arguments(designs, output, false), scratch_.path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.output_lines().back(),
            R"({"success": true, "message": "PDF generation successful."})");
  const std::vector<json> progress = progress_of(run);
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front()["message"], "Rendering pages in parallel...");
  EXPECT_EQ(progress.back()["message"], "Combined PDF generated.");
  EXPECT_EQ(progress.back()["percentage"], 100);
  ASSERT_TRUE(pdf::testing::qpdf_check(output));
  const std::string text = pdf::testing::pdf_text(output);
  std::size_t previous = 0;
  for (const char* name : {"File: Flower.pes", "File: fat-cat.dst", "File: Cake 3 - Food.jef",
                           "File: scene-premier.vp3", "Run Sheet Summary"}) {
    const std::size_t at = text.find(name, previous);
    EXPECT_NE(at, std::string::npos) << name;
    if (at != std::string::npos) previous = at;
  }
  EXPECT_EQ(text.find("File: absent.pes"), std::string::npos);
  EXPECT_NE(text.find("Left out, as they could not be read: absent.pes", previous),
            std::string::npos);
  EXPECT_NE(run.standard_error.find("absent.pes"), std::string::npos) << run.standard_error;
}

TEST_F(GeneratePdfProcess, SeparateRunOverRealDesigns) {
  const fs::path out = scratch_.path() / "out";
  fs::create_directory(out);
  const BackendRun run =
      run_backend_process(arguments(sample_designs(), out, true), scratch_.path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  for (const char* name :
       {"Flower_spec.pdf", "fat-cat_spec.pdf", "Cake 3 - Food_spec.pdf", "scene-premier_spec.pdf"})
    EXPECT_TRUE(pdf::testing::qpdf_check(out / name)) << name;
  EXPECT_EQ(progress_of(run).back()["message"], "Finished generating all PDFs.");
}

// A design whose file was cut short is shown from what it holds, with a footnote that says what
// is missing; an undamaged design on the same sheet has none.
TEST_F(GeneratePdfProcess, ADamagedDesignGetsAFootnoteSayingWhatIsMissing) {
  std::vector<std::uint8_t> bytes =
      embroidery::read_file_bytes((kSamples / "DST" / "Cake 3.dst").string());
  bytes.resize(bytes.size() - 1 - 3 - 1204 * 3);  // its 0x1A, its end record and 1,204 records
  const fs::path cut = scratch_.path() / "cut.dst";
  std::ofstream(cut, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const fs::path output = scratch_.path() / "sheets.pdf";
  const std::vector<std::string> designs = {cut.string(), sample_designs().front()};
  const BackendRun run = run_backend_process(arguments(designs, output, false), scratch_.path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  // Line breaks and the layout's runs of blanks become single blanks.
  std::string text;
  for (const char c : pdf::testing::pdf_text(output)) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!text.empty() && text.back() != ' ')) text += blank ? ' ' : c;
  }
  const std::string footnote =
      "*Damaged design file: the stitch data ends 1,204 records before its end record; only what "
      "could be read is shown.";
  const std::size_t at = text.find(footnote);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_LT(at, text.find("File: Flower.pes"));
  EXPECT_EQ(text.find("Damaged design file", at + footnote.size()), std::string::npos);
}

// Killed at any moment, a combined run leaves either the user's earlier sheet or the complete new
// one under the final name; never a partial PDF.
TEST_F(GeneratePdfProcess, KilledCombinedRunNeverLeavesABrokenSheet) {
  std::vector<std::string> designs;
  for (int copy = 0; copy < 6; ++copy)
    for (const std::string& design : sample_designs()) designs.push_back(design);
  const fs::path output = scratch_.path() / "sheets.pdf";
  const std::string earlier = "%PDF-1.4 the user's earlier sheet";
  std::vector<std::string> args = arguments(designs, output, false);
  args.insert(args.end(), {"--pdf_overwrite_files", "true"});
  // What SIGKILL leaves of the run's temporary files goes with the scratch directory.
  const TemporaryLocation temporary(scratch_.path() / "tmp");
  for (const int delay_ms : {20, 60, 120, 200, 300, 450, 700}) {
    SCOPED_TRACE(delay_ms);
    std::ofstream(output, std::ios::trunc) << earlier;
    BackendProcess process(args, scratch_.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(process.pid(), SIGKILL);
    process.finish();
    std::ifstream in(output, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    if (content != earlier) {
      EXPECT_TRUE(pdf::testing::qpdf_check(output)) << content.size();
    }
  }
}

}  // namespace
}  // namespace cli
