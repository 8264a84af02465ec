// Batches over the real sample designs into every writable format, in process and through the
// backend executable. Every output reported as written must read back with our own readers with
// the source's sewn stitches and extents. Formats whose codec is not built yet are left out, and
// a test without anything to run skips with the reason.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "conversion/batch_processor.h"
#include "conversion/conversion_engine.h"
#include "conversion/format_detector.h"
#include "platform/embroidery/format_table.h"
#include "tests/conversion/fake_library.h"

namespace {

using conversion::testing::ScratchDirectory;
using embroidery::Pattern;

// The batch tests convert into each of these formats, minus any whose writer built_targets finds
// missing.
const std::vector<std::string> kTargetFormats = {"DST", "EXP", "JEF", "PEC", "PES",  "PNG",
                                                 "SVG", "U01", "VP3", "XXX", "GCODE"};
// Every target stores positions to a tenth of a millimetre or finer; rounding moves a stitch by
// at most one unit.
constexpr double kConversionToleranceMm = 1.0;

// Reading no bytes tells whether the codec exists. Only UnsupportedFormatError counts as missing.
// Any other exception means the reader ran and rejected the empty input, so it is built.
bool reader_built(const std::string& format) {
  try {
    (void)embroidery::read_bytes_as(format, {});
  } catch (const embroidery::UnsupportedFormatError&) {
    return false;
  } catch (const std::exception&) {
  }
  return true;
}

// The same check for writers: it writes a small square pattern and treats only
// UnsupportedFormatError as a writer that is not built.
bool writer_built(const std::string& format) {
  try {
    (void)embroidery::write_bytes_as(format, conversion::testing::square_pattern());
  } catch (const embroidery::UnsupportedFormatError&) {
    return false;
  } catch (const std::exception&) {
  }
  return true;
}

// Keeps kTargetFormats' order, so the result order matches the formats handed to the batch.
std::vector<std::string> built_targets() {
  std::vector<std::string> targets;
  for (const std::string& format : kTargetFormats) {
    if (writer_built(format)) targets.push_back(format);
  }
  return targets;
}

// The samples of every format the library reads, the read-only ones included.
std::vector<std::string> sample_inputs() {
  std::vector<std::string> inputs;
  // Goes through every codec in the format table, whether or not it can be written, and picks up
  // its folder under SAMPLES_DIR if that folder exists and the reader is built.
  for (const embroidery::FormatCodec& codec : embroidery::format_codecs()) {
    const std::string format(codec.name);
    const std::filesystem::path folder = std::filesystem::path(SAMPLES_DIR) / format;
    if (!reader_built(format) || !std::filesystem::is_directory(folder)) continue;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    // Directory iteration order is not specified, so the file list is sorted to keep the batch
    // input order the same from run to run.
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  return inputs;
}

// The number of STITCH commands and their extents. Both should survive conversion even when a
// format moves the origin or adds jumps and trims.
struct SewnSummary {
  std::size_t stitches = 0;
  embroidery::Bounds bounds;
};

// Only STITCH commands count. The first one sets all four bounds to its point, so jumps and other
// moves never widen the extents.
SewnSummary sewn(const Pattern& pattern) {
  SewnSummary summary;
  for (const embroidery::Stitch& stitch : pattern.stitches) {
    if (stitch.command != embroidery::STITCH) continue;
    // The post-increment tests the count before it goes up, so this branch runs only for the first
    // stitch.
    if (summary.stitches++ == 0) {
      summary.bounds = {stitch.x, stitch.y, stitch.x, stitch.y};
    } else {
      summary.bounds.min_x = std::min(summary.bounds.min_x, stitch.x);
      summary.bounds.min_y = std::min(summary.bounds.min_y, stitch.y);
      summary.bounds.max_x = std::max(summary.bounds.max_x, stitch.x);
      summary.bounds.max_y = std::max(summary.bounds.max_y, stitch.y);
    }
  }
  return summary;
}

// Reads at most `bytes` bytes. The buffer is cut to gcount, so a shorter file gives a shorter
// string, and a file that cannot be opened gives an empty one.
std::string file_start(const std::string& path, std::size_t bytes) {
  std::ifstream input(path, std::ios::binary);
  std::string start(bytes, '\0');
  input.read(start.data(), static_cast<std::streamsize>(bytes));
  start.resize(static_cast<std::size_t>(input.gcount()));
  return start;
}

// Checks one output reported as written against the design it came from.
void check_output(const std::string& input, const std::string& output) {
  // Outputs are only compared after reading them back with read_any.
  SCOPED_TRACE(input + " -> " + output);
  const std::string extension = embroidery::path_extension(output);
  // PNG and SVG cannot be read back, so only the start of the file is checked: the fixed PNG
  // header, or an "<svg" tag within the first 4096 bytes.
  if (extension == ".png") {
    EXPECT_EQ(file_start(output, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    return;
  }
  if (extension == ".svg") {
    EXPECT_NE(file_start(output, 4096).find("<svg"), std::string::npos);
    return;
  }
  // The source is read again here, so the comparison does not depend on how the batch read it.
  const SewnSummary source = sewn(embroidery::read_any(input));
  Pattern copy;
  // If read-back throws, the test stops here, because comparing against a default Pattern would
  // only add more failures.
  ASSERT_NO_THROW(copy = embroidery::read_any(output));
  const SewnSummary written = sewn(copy);
  EXPECT_EQ(written.stitches, source.stitches);
  // Some formats place the design's origin by their own rules (PES and PEC at a corner), so the
  // extents are compared, not the positions.
  EXPECT_NEAR(written.bounds.width(), source.bounds.width(), kConversionToleranceMm);
  EXPECT_NEAR(written.bounds.height(), source.bounds.height(), kConversionToleranceMm);
}

// Every pair of input and target must end up in exactly one of successful, failed or skipped. A
// failure is reported with its message, and each success is read back and compared.
void check_outcomes(const std::vector<std::string>& inputs, const std::vector<std::string>& targets,
                    const conversion::BatchResults& results) {
  // For example, 30 sample inputs and 11 targets must give 330 outcomes in all.
  EXPECT_EQ(results.successful.size() + results.failed.size() + results.skipped.size(),
            inputs.size() * targets.size());
  EXPECT_TRUE(results.warnings.empty());
  for (const conversion::FileOutcome& failure : results.failed) {
    ADD_FAILURE() << failure.input_path << ": " << failure.message;
  }
  for (const conversion::FileOutcome& success : results.successful)
    check_output(success.input_path, success.output_path);
}

TEST(RealSamples, EveryDesignConvertsIntoEveryWritableFormat) {
  const std::vector<std::string> inputs = sample_inputs();
  const std::vector<std::string> targets = built_targets();
  if (inputs.empty() || targets.empty()) GTEST_SKIP() << "the readers or writers are not built yet";
  ScratchDirectory scratch;
  // process_batch takes optional format names, so each built target is wrapped.
  std::vector<std::optional<std::string>> formats(targets.begin(), targets.end());
  const conversion::BatchResults results =
      conversion::BatchProcessor().process_batch(inputs, scratch.file("out"), formats);
  check_outcomes(inputs, targets, results);
}

// The target format comes from the output's extension, matched without regard to case. The "new
// folder" directory does not exist yet, so a successful result shows that the engine creates it.
TEST(RealSamples, ConvertFileTakesTheTargetFromTheOutputName) {
  const std::string input = std::string(SAMPLES_DIR) + "/JEF/Hopea.jef";
  if (!reader_built("JEF") || !writer_built("PES") || !reader_built("PES")) {
    GTEST_SKIP() << "the JEF or PES codec is not built yet";
  }
  ScratchDirectory scratch;
  conversion::ConversionEngine engine;
  const std::string output = scratch.file("new folder/Hopea.PES");
  EXPECT_EQ(engine.convert_file(input, output),
            (conversion::ConversionOutcome{"success", "Conversion successful."}));
  check_output(input, output);
  // The second output's extension names the source's own format, JEF, so nothing is written and
  // the outcome is "skipped".
  EXPECT_EQ(engine.convert_file(input, scratch.file("again.jef")),
            (conversion::ConversionOutcome{"skipped", "Source and target formats are the same"}));
}

TEST(RealSamples, DesignsWithoutANeedlePenetrationConvertToNothing) {
  if (!reader_built("DST") || !reader_built("GCODE"))
    GTEST_SKIP() << "the readers are not built yet";
  ScratchDirectory scratch;
  // A DST file holding only its end record, and random bytes under a G-code name.
  const std::vector<std::uint8_t> end_only = embroidery::write_bytes_as("DST", Pattern{});
  std::ofstream(scratch.file("end-only.dst"), std::ios::binary)
      .write(reinterpret_cast<const char*>(end_only.data()),
             static_cast<std::streamsize>(end_only.size()));
  // The fixed seed makes the 1 MiB of noise the same on every run.
  std::mt19937 random(17);
  std::string noise(1 << 20, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  std::ofstream(scratch.file("noise.gcode"), std::ios::binary) << noise;

  const std::vector<std::string> targets = built_targets();
  const std::vector<std::optional<std::string>> formats(targets.begin(), targets.end());
  const conversion::BatchResults results = conversion::BatchProcessor().process_batch(
      {scratch.file("end-only.dst"), scratch.file("noise.gcode")}, scratch.file("out"), formats);

  // Neither file holds a needle penetration, so no target may report success.
  EXPECT_TRUE(results.successful.empty());
  for (const conversion::FileOutcome& outcome : results.failed) {
    SCOPED_TRACE(outcome.message);
    // Messages have the form "[FMT] text". This takes the text between the brackets; for "[DST]
    // Pattern…" it gives "DST".
    const std::string format = outcome.message.substr(1, outcome.message.find(']') - 1);
    // The noise is no G-code; a probing reader may still take it, but never for a needle
    // penetration.
    const std::string message = outcome.message.substr(format.size() + 3);
    // Skips "[", the format, "]" and the space. For a three-letter format the text starts at
    // offset 6.
    if (outcome.input_path.ends_with(".dst")) {
      EXPECT_EQ(message, "Pattern validation failed - no stitches found");
    } else {
      EXPECT_TRUE(message == "Pattern validation failed - no stitches found" ||
                  message == "Failed to read embroidery data from noise.gcode");
    }
  }
  // Every pair either fails or is skipped. A skip happens where a target matches the detected
  // source format, for example DST to DST.
  EXPECT_EQ(results.failed.size() + results.skipped.size(), 2 * targets.size());
  // With no output written, the output folder is never created.
  EXPECT_FALSE(std::filesystem::exists(scratch.file("out")));
}

// A PES file whose header is intact and whose PEC block holds only zeros: no reader can read it,
// and formats that would take any bytes for stitches (EXP, XXX) must not claim it either, or the
// EXP target would be skipped as "same format" while every other target fails to read it.
TEST(RealSamples, ADamagedPesFileIsUnreadableForEveryTarget) {
  if (!reader_built("PES") || !writer_built("DST") || !writer_built("EXP")) {
    GTEST_SKIP() << "the PES reader or the DST and EXP writers are not built yet";
  }
  std::vector<std::uint8_t> bytes =
      embroidery::read_file_bytes(std::string(SAMPLES_DIR) + "/PES/scene-brother-v6.pes");
  // Builds a 32-bit little-endian offset from bytes 8 to 11 of the file, and treats it as the
  // start of the PEC block.
  const std::size_t pec = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | std::size_t{bytes[11]} << 24;
  ASSERT_LT(pec, bytes.size());
  // Everything from that offset to the end of the file becomes zero, while the bytes before it
  // keep the header intact.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(pec), bytes.end(), 0);
  ScratchDirectory scratch;
  const std::string input = scratch.file("damaged.pes");
  {
    std::ofstream file(input, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Detection has to give nullopt, because if EXP or XXX claimed the file the EXP or XXX target
  // would be skipped as the same format.
  EXPECT_EQ(conversion::FormatDetector().detect_format(input), std::nullopt);
  const conversion::BatchResults results = conversion::BatchProcessor().process_batch(
      {input}, scratch.file("out"), {"DST", "EXP", "XXX", "PES"});
  EXPECT_TRUE(results.skipped.empty());
  EXPECT_TRUE(results.successful.empty());
  ASSERT_EQ(results.failed.size(), 4u);
  for (const conversion::FileOutcome& failure : results.failed) {
    // Skips "] " after the format tag, so only the message text is compared.
    EXPECT_EQ(failure.message.substr(failure.message.find(']') + 2),
              "Failed to read embroidery data from damaged.pes");
  }
}

// A status of -1 means that popen failed or that the process did not exit normally.
struct ProcessOutput {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs the backend through the shell with stderr discarded, and collects stdout line by line. A
// line longer than the 4096-byte buffer comes in over several fgets calls, so the pieces are
// joined until a newline arrives.
ProcessOutput run_backend(const std::string& arguments) {
  ProcessOutput output;
  const std::string command = std::string("'") + BACKEND_EXE + "' " + arguments + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::string line;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      output.lines.push_back(line);
      line.clear();
    }
  }
  // Output that does not end in a newline still counts as a last line.
  if (!line.empty()) output.lines.push_back(line);
  const int status = ::pclose(pipe);
  // Only a normal exit gives its exit code. A process ended by a signal reports -1.
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

std::vector<conversion::FileOutcome> outcomes_from(const nlohmann::json& list) {
  std::vector<conversion::FileOutcome> outcomes;
  // Each outcome is a four-element JSON array, read in the order of FileOutcome's fields.
  for (const auto& entry : list) outcomes.push_back({entry[0], entry[1], entry[2], entry[3]});
  return outcomes;
}

TEST(RealSamples, TheBackendConvertsEveryDesignEndToEnd) {
  // A batch with no files, only to see whether the command line is built. A built backend exits
  // with 0 and ends its output with a JSON line.
  const ProcessOutput probe = run_backend("--action convert_batch --target_formats DST");
  if (probe.status != 0 || probe.lines.empty() || !nlohmann::json::accept(probe.lines.back())) {
    GTEST_SKIP() << "the command line is not built yet";
  }
  const std::vector<std::string> inputs = sample_inputs();
  const std::vector<std::string> targets = built_targets();
  if (inputs.empty() || targets.empty()) GTEST_SKIP() << "the readers or writers are not built yet";

  ScratchDirectory scratch;
  {
    std::ofstream list(scratch.file("files.txt"));
    for (const std::string& input : inputs) list << input << "\n";
  }
  const std::string out = scratch.file("out");
  const ProcessOutput run = run_backend(
      "--action convert_batch --files_list '" + scratch.file("files.txt") + "' --output_dir '" +
      out + "' --target_formats '" + nlohmann::json(targets).dump() + "'");
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.lines.empty());
  // The result is the last line of output. The lines before it are progress reports, one per task
  // and one more at the end.
  const nlohmann::json result = nlohmann::json::parse(run.lines.back());
  ASSERT_TRUE(result.at("success").get<bool>()) << run.lines.back();
  const nlohmann::json& record = result.at("results");
  conversion::BatchResults results;
  results.successful = outcomes_from(record.at("successful"));
  results.failed = outcomes_from(record.at("failed"));
  results.skipped = outcomes_from(record.at("skipped"));
  results.warnings = outcomes_from(record.at("warnings"));
  // The backend's lists go through the same checks as the in-process batch, including reading
  // every written output back.
  check_outcomes(inputs, targets, results);
  // One progress line per task and one at the end, before the result.
  EXPECT_EQ(run.lines.size(), inputs.size() * targets.size() + 2);
}

}  // namespace
