// convert_batch through the real executable where the behaviour belongs to the process: being
// ended by a signal part-way, names as long as a file system allows, design paths that hold a
// NUL, many outputs of one name in one folder, damaged designs and files too short to be one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/cli/backend_process.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using embroidery::Pattern;
using nlohmann::json;

// A zigzag of `stitches` sewn stitches in one colour.
Pattern zigzag(int stitches) {
  // Point i is at (i % 200, 10 * (i % 2) + i / 200): i = 1 is (1, 10), and i = 200 is (0, 1), so
  // every 200 stitches the zigzag starts again one unit higher.
  Pattern pattern;
  for (int i = 0; i < stitches; ++i) pattern.add(i % 200, 10 * (i % 2) + i / 200);
  pattern.end();
  return pattern;
}

// Creates the parent folders first. The stream is a temporary, so a failed open or write goes
// unnoticed here.
void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  // Binary mode keeps the bytes exactly as given, with no line-end translation.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void write_design(const fs::path& path, int stitches) {
  // The bytes are always DST, whatever extension the path has.
  write_bytes(path, embroidery::write_bytes_as("DST", zigzag(stitches)));
}

// Reads any format the library recognises and counts only its sewn stitches.
long sewn_stitches_in(const fs::path& path) {
  try {
    return static_cast<long>(
        embroidery::count_commands(embroidery::read_any(path.string()), embroidery::STITCH));
  } catch (...) {
    // Any failure to read gives -1, which never equals a real stitch count, so the comparisons
    // with expected counts fail.
    return -1;
  }
}

// The result document: the last line of standard output.
json result_of(const BackendRun& run) {
  const std::vector<std::string> lines = run.output_lines();
  if (lines.empty()) return json();
  // With exceptions off, text that is not JSON yields a discarded value instead of throwing; no
  // lines at all yields null. Callers' at() then throws.
  return json::parse(lines.back(), nullptr, false);
}

std::vector<std::string> column(const json& outcomes, std::size_t element) {
  std::vector<std::string> values;
  // at() throws when an outcome is too short, and get throws when the element is not text; either
  // fails the test.
  for (const json& outcome : outcomes) values.push_back(outcome.at(element).get<std::string>());
  return values;
}

std::vector<std::string> batch_arguments(const std::vector<std::string>& files,
                                         const std::string& output_dir,
                                         const std::string& formats) {
  // The files are always passed as a JSON array; the formats go in as given, whether a comma list
  // or JSON text.
  return {"--action",     "convert_batch", "--files",          json(files).dump(),
          "--output_dir", output_dir,      "--target_formats", formats};
}

// ---------------------------------------------------------------------------------------------
// Ended by a signal

std::optional<std::string> temporary_file_in(const fs::path& directory) {
  // The first temporary name in sorted order; outputs still being written carry kTemporaryMark in
  // their names.
  for (const std::string& name : names_in(directory)) {
    if (name.find(kTemporaryMark) != std::string::npos) return name;
  }
  return std::nullopt;
}

// Stops the process, SIGSTOP, while it has a temporary file in `directory` and answers that
// file's name; nothing when the process ends first. A stopped process keeps its files as they
// are, so the signal sent next lands while this write is under way.
std::optional<std::string> stop_while_writing(BackendProcess& process, const fs::path& directory) {
  // A time limit, so a batch that never shows a temporary file ends the wait instead of hanging
  // the test.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    if (!temporary_file_in(directory)) {
      // Polls every 200 microseconds, so even a short write has a fair chance of being seen.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    // pause answers false when the process ended rather than stopped, leaving nothing to catch.
    if (!process.pause()) return std::nullopt;
    // The write may finish between the check above and the stop, so the folder is checked again
    // once the process cannot change it.
    if (std::optional<std::string> temporary = temporary_file_in(directory)) return temporary;
    // The write caught before the stop has already finished; the process goes on and the search
    // waits for the next one.
    process.resume();
  }
  return std::nullopt;
}

// Stops the process, SIGSTOP, while it writes an unnamed file in `directory`; false when the
// process ends first.
bool stop_while_writing_unnamed(BackendProcess& process, const fs::path& directory) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < give_up) {
    // Checks the process's open files, since an unnamed file shows no name in the folder.
    if (!process.holds_unnamed_file_in(directory)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if (!process.pause()) return false;
    // Checked again after the stop, since the file may have been linked or closed in between.
    if (process.holds_unnamed_file_in(directory)) return true;
    process.resume();
  }
  return false;
}

// Twelve inputs of 150,000 stitches each make every write last long enough for the 200-microsecond
// polling to catch one.
constexpr int kSignalInputs = 12;
constexpr int kSignalStitches = 150'000;

std::vector<std::string> large_inputs(const ScratchDirectory& scratch) {
  std::vector<std::string> inputs;
  for (int i = 0; i < kSignalInputs; ++i) {
    // The names hold spaces, so the paths are passed through the JSON array as given.
    inputs.push_back(scratch.file("in/design " + std::to_string(i) + ".dst"));
    write_design(inputs.back(), kSignalStitches);
  }
  return inputs;
}

void expect_only_complete_outputs(const fs::path& out, const std::string& not_ours = {}) {
  for (const std::string& name : names_in(out)) {
    SCOPED_TRACE(name);
    // No temporary name may remain after the process ends, not even one for the write it was
    // stopped in.
    EXPECT_EQ(name.find(kTemporaryMark), std::string::npos);
    if (name == not_ours) continue;
    // Every file left must be a whole output, with all 150,000 stitches.
    EXPECT_EQ(sewn_stitches_in(out / name), kSignalStitches);
  }
}

// Where the file system has no unnamed files, outputs are written under temporary names.
TEST(ConvertBatchProcess, EndedBySignalItLeavesOnlyCompleteOutputsAndFilesNotItsOwn) {
  const struct {
    const char* name;
    int signal;
    // When true, the test swaps the empty file for a new one of its own, which the process must
    // not remove as it ends.
    bool placeholder_replaced;  // another program puts its own empty file in its place
  } cases[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGINT", SIGINT, false},
      {"SIGHUP", SIGHUP, false},
      {"SIGTERM after the placeholder was replaced", SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::vector<std::string> inputs = large_inputs(scratch);
    const fs::path out = scratch.path() / "out";
    // Unnamed files are refused, so every output goes through a temporary name next to an empty
    // file under its final name.
    BackendProcess process(batch_arguments(inputs, out.string(), "PES,EXP"), scratch.path(),
                           /*unnamed_files_refused=*/true);

    const std::optional<std::string> temporary = stop_while_writing(process, out);
    ASSERT_TRUE(temporary) << "the batch ended before a write could be caught";
    // The final name is the part before the mark; a temporary name "a.pes.tmp-1" would give
    // "a.pes".
    const std::string final_name = temporary->substr(0, temporary->find(kTemporaryMark));
    ASSERT_TRUE(fs::exists(out / final_name));
    // An empty file under the final name is the placeholder that stands while the temporary file
    // is written.
    ASSERT_EQ(fs::file_size(out / final_name), 0u) << "not the placeholder";
    if (c.placeholder_replaced) {
      // Removing it and creating a new empty file under the same name gives a file the process did
      // not create.
      fs::remove(out / final_name);
      std::ofstream(out / final_name).close();
    }
    ::kill(process.pid(), c.signal);
    process.resume();
    const BackendRun run = process.finish();

    // The process must end from the signal itself; exiting with a status would make exit_status
    // something other than -1.
    EXPECT_EQ(run.end_signal, c.signal);
    EXPECT_EQ(run.exit_status, -1);
    expect_only_complete_outputs(out, c.placeholder_replaced ? final_name : std::string());
    // The process's own placeholder is gone after the signal, while a file put there by someone
    // else survives.
    EXPECT_EQ(fs::exists(out / final_name), c.placeholder_replaced);
  }
}

// Where it has them, an output shows no name at all until it is complete.
TEST(ConvertBatchProcess, EndedBySignalWhileAnUnnamedOutputIsWrittenItLeavesOnlyCompleteOutputs) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    ScratchDirectory scratch;
    const std::vector<std::string> inputs = large_inputs(scratch);
    const fs::path out = scratch.path() / "out";
    // With unnamed files allowed, an output gets its name only once it is complete.
    BackendProcess process(batch_arguments(inputs, out.string(), "PES,EXP"), scratch.path());

    ASSERT_TRUE(stop_while_writing_unnamed(process, out))
        << "the batch ended before a write could be caught";
    // Taken while the process is stopped, so it lists exactly the outputs already complete when
    // the signal lands.
    const std::vector<std::string> before = names_in(out);
    ::kill(process.pid(), signal);
    process.resume();
    const BackendRun run = process.finish();

    EXPECT_EQ(run.end_signal, signal);
    EXPECT_EQ(run.exit_status, -1);
    // The signal adds no name and takes none away: the unnamed output never appears.
    EXPECT_EQ(names_in(out), before);
    expect_only_complete_outputs(out);
  }
}

// SIGKILL cannot be caught: whatever moment it lands, every file in the output folder is an
// output exactly as a finished batch writes it, and nothing else is there.
TEST(ConvertBatchProcess, KilledAtRandomMomentsItLeavesOnlyCompleteOutputs) {
  constexpr int kInputs = 40;
  constexpr int kRounds = 10;
  ScratchDirectory scratch;
  std::vector<std::string> inputs;
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back(scratch.file("in/design " + std::to_string(i) + ".dst"));
    // Stitch counts run from 1,000 to 79,000, so outputs differ in size and the moments at which
    // each write finishes are spread out.
    write_design(inputs.back(), 1'000 + 2'000 * i);
  }
  // Three formats for 40 inputs: the reference run must produce 120 outputs.
  const std::string formats = "PES,EXP,U01";
  const fs::path reference = scratch.path() / "reference";
  const auto start = std::chrono::steady_clock::now();
  const BackendRun whole =
      run_backend_process(batch_arguments(inputs, reference.string(), formats), scratch.path());
  // The whole run's time sets the range the kill moments are drawn from.
  const auto whole_run = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(whole.exit_status, 0) << whole.standard_error;
  const std::vector<std::string> outputs = names_in(reference);
  ASSERT_EQ(outputs.size(), static_cast<std::size_t>(kInputs * 3));

  // A fixed seed gives the same kill moments on every run of the test.
  std::mt19937 random(2024);
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(whole_run).count());
  int cut_short = 0;  // rounds killed with some outputs written and some not
  for (int round = 0; round < kRounds; ++round) {
    const long long wait = moment(random);
    SCOPED_TRACE("killed after " + std::to_string(wait) + " us");
    const fs::path out = scratch.path() / ("out " + std::to_string(round));
    BackendProcess process(batch_arguments(inputs, out.string(), formats), scratch.path());
    // The kill lands at a random point between the start and the length of a full run.
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    ::kill(process.pid(), SIGKILL);
    // finish reaps the killed process; its result is not checked.
    process.finish();

    const std::vector<std::string> left = names_in(out);
    for (const std::string& name : left) {
      SCOPED_TRACE(name);
      // Every name left must be one the full run also wrote, so output naming cannot depend on
      // timing.
      if (!fs::exists(reference / name)) {
        ADD_FAILURE() << "not an output";
        continue;
      }
      // Byte for byte equal to the full run's file, so no leftover is a partial write.
      EXPECT_EQ(embroidery::read_file_bytes((out / name).string()),
                embroidery::read_file_bytes((reference / name).string()));
    }
    // Counts rounds that stopped part-way; rounds that left nothing or everything show nothing
    // about partial writes.
    if (!left.empty() && left.size() < outputs.size()) ++cut_short;
  }
  // At least one kill must land mid-batch, or the checks above proved nothing.
  EXPECT_GT(cut_short, 0) << "no kill landed while the batch was writing";
}

// ---------------------------------------------------------------------------------------------
// Long names

TEST(ConvertBatchProcess, EveryNameTheFileSystemTakesIsWritten) {
  std::string japanese;
  // 71 characters of 3 bytes each make 213 bytes, and "_pes.pes" adds 8 for a 221-byte output
  // name.
  for (int character = 0; character < 71; ++character) japanese += "\u523a";  // 3 bytes each
  const struct {
    const char* name;
    // The output name is the stem plus 8 bytes: 217 gives 225, 247 gives 255 and 248 gives 256,
    // one byte past a 255-byte name. The input name, the stem plus ".dst", stays at most 252 bytes
    // and always fits.
    std::string stem;  // the output is "{stem}_pes.pes"
    bool written;
  } cases[] = {
      {"short", "rose", true},
      {"71 Japanese characters (221-byte output name)", japanese, true},
      {"temporary name over the limit", std::string(217, 'n'), true},
      {"the longest name there is (255 bytes)", std::string(247, 'n'), true},
      {"one byte longer than a name may be", std::string(248, 'n'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::string input = scratch.file(c.stem + ".dst");
    write_design(input, 100);
    const fs::path out = scratch.path() / "out";
    const BackendRun run =
        run_backend_process(batch_arguments({input}, out.string(), "PES"), scratch.path());
    // The status is 0 even when the output cannot be written; only the result lists tell.
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const json results = result_of(run).at("results");
    const std::string output_name = c.stem + "_pes.pes";
    if (c.written) {
      ASSERT_EQ(results.at("successful").size(), 1u) << results.dump();
      // The reported output path is the folder joined with the output name.
      EXPECT_EQ(results["successful"][0][1], (out / output_name).string());
      EXPECT_EQ(names_in(out), std::vector<std::string>{output_name});
      EXPECT_EQ(sewn_stitches_in(out / output_name), 100);
    } else {
      ASSERT_EQ(results.at("failed").size(), 1u) << results.dump();
      const std::string message = results["failed"][0][3];
      // The failure message carries the system's error text for a name that is too long.
      EXPECT_NE(message.find(": File name too long"), std::string::npos) << message;
      // A failed write leaves nothing behind, not even a temporary file.
      EXPECT_TRUE(names_in(out).empty());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// A NUL in a design path

TEST(ConvertBatchProcess, ADesignPathWithANulConvertsNothing) {
  ScratchDirectory scratch;
  write_design(scratch.path() / "in" / "Flower.dst", 100);
  write_design(scratch.path() / "in" / "Hopea.dst", 100);
  // Cut at the NUL, this path names Flower.dst; the text after the NUL leads to Hopea.dst. Both
  // designs exist, so converting either reading would show up as a success.
  const std::string path_with_nul =
      scratch.file("in/Flower.dst") + std::string(1, '\0') + "/../Hopea.dst";
  const std::string list_file = scratch.file("list.txt");
  // Binary mode keeps the NUL in the list file's single line.
  std::ofstream(list_file, std::ios::binary) << path_with_nul << "\n";
  // The output folder is never created beforehand; the test checks that the batch does not create
  // it either.
  const std::string out = scratch.file("out");
  const struct {
    const char* name;
    std::vector<std::string> source;
  } cases[] = {
      {"--files", {"--files", json(std::vector<std::string>{path_with_nul}).dump()}},
      {"--files_list", {"--files_list", list_file}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"--action", "convert_batch",    "--output_dir",
                                          out,        "--target_formats", "PES,DST"};
    arguments.insert(arguments.end(), c.source.begin(), c.source.end());
    const BackendRun run = run_backend_process(arguments, scratch.path());
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const json results = result_of(run).at("results");
    EXPECT_TRUE(results.at("successful").empty()) << results.dump();
    EXPECT_TRUE(results.at("skipped").empty()) << results.dump();
    // One failure per target format, in the order the formats were given, each keeping the whole
    // path with its NUL.
    EXPECT_EQ(column(results.at("failed"), 0),
              (std::vector<std::string>{path_with_nul, path_with_nul}));
    EXPECT_EQ(column(results.at("failed"), 3),
              (std::vector<std::string>{
                  "[PES] Invalid design path: a path that contains a NUL character cannot name a "
                  "file",
                  "[DST] Invalid design path: a path that contains a NUL character cannot name a "
                  "file"}));
    // No conversion runs, so the output folder is never created.
    EXPECT_FALSE(fs::exists(out));
  }
}

// ---------------------------------------------------------------------------------------------
// Crowded folders

// The names a search from the start finds, one output after another: the naming pattern's
// name, else the input's stem, "{stem} (1)", "{stem} (2)" and so on, the first that is free.
std::vector<std::string> names_a_full_search_gives(std::set<std::string> taken, int outputs,
                                                   const std::string& extension) {
  // taken is a copy, so the caller's set stays unchanged. With existing names {"design (1).pes",
  // "design (4).pes"}, the .pes names come out as "design_pes.pes", "design.pes", "design
  // (2).pes", "design (3).pes", "design (5).pes" and so on.
  std::vector<std::string> names;
  for (int output = 0; output < outputs; ++output) {
    // The first name tried comes from the default pattern "{stem}_{format}", with the format taken
    // from the extension without its dot.
    std::string name = "design_" + extension.substr(1) + extension;
    for (long n = 0; taken.count(name) > 0; ++n) {
      // The loop tries n = 0 as the bare stem and n = 1, 2 and on as numbered names, stopping at
      // the first free one.
      name = n == 0 ? "design" + extension : "design (" + std::to_string(n) + ")" + extension;
    }
    taken.insert(name);
    names.push_back(name);
  }
  return names;
}

TEST(ConvertBatchProcess, ACrowdedFolderGetsTheNamesOfASearchFromTheStart) {
  constexpr int kFolders = 40;
  ScratchDirectory scratch;
  std::vector<std::string> inputs;
  for (int folder = 0; folder < kFolders; ++folder) {
    // Every input is named design.dst, each in its own folder, so all 40 outputs of a format
    // compete for the same names.
    inputs.push_back(scratch.file("in/" + std::to_string(folder) + "/design.dst"));
    write_design(inputs.back(), 20);
  }
  const fs::path out = scratch.path() / "out";
  // Gaps in the numbered names are filled first.
  const std::set<std::string> existing = {"design (1).pes", "design (4).pes", "design.exp"};
  fs::create_directories(out);
  // These files hold "old", so overwriting one would show; keeping them also forces the search
  // past their names.
  for (const std::string& name : existing) std::ofstream(out / name) << "old";

  const BackendRun run =
      run_backend_process(batch_arguments(inputs, out.string(), "PES,EXP"), scratch.path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const json successful = result_of(run).at("results").at("successful");
  // Two outputs per input, listed input by input, with PES before EXP as in the formats argument.
  ASSERT_EQ(successful.size(), 2u * kFolders);

  const std::vector<std::string> pes = names_a_full_search_gives(existing, kFolders, ".pes");
  const std::vector<std::string> exp = names_a_full_search_gives(existing, kFolders, ".exp");
  for (int folder = 0; folder < kFolders; ++folder) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(successful[2 * folder][1], (out / pes[folder]).string());
    EXPECT_EQ(successful[2 * folder + 1][1], (out / exp[folder]).string());
    EXPECT_EQ(sewn_stitches_in(out / pes[folder]), 20);
  }
  // Existing files plus 80 new ones: no existing file was replaced and no output was dropped.
  EXPECT_EQ(names_in(out).size(), existing.size() + 2u * kFolders);
}

// ---------------------------------------------------------------------------------------------
// Damaged designs and files too short to be one

// A real DST cut 1,204 records before its end record: every target is written from what the file
// holds and reported under "warnings", saying what was lost.
TEST(ConvertBatchProcess, ADamagedDesignIsWrittenAndReportedAsAWarning) {
  ScratchDirectory scratch;
  std::vector<std::uint8_t> bytes =
      embroidery::read_file_bytes(std::string(SAMPLES_DIR) + "/DST/Cake 3.dst");
  const long whole = sewn_stitches_in(fs::path(SAMPLES_DIR) / "DST" / "Cake 3.dst");
  // Its trailing 0x1A, its end record, then 1,204 records of 3 bytes.
  bytes.resize(bytes.size() - 1 - 3 - 1204 * 3);
  const fs::path input = scratch.path() / "cut.dst";
  write_bytes(input, bytes);
  const fs::path out = scratch.path() / "out";

  const BackendRun run = run_backend_process(
      batch_arguments({input.string()}, out.string(), "PES,EXP,DST"), scratch.path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const json results = result_of(run).at("results");
  // A damaged design is neither a plain success nor a failure.
  EXPECT_TRUE(results.at("successful").empty()) << results.dump();
  EXPECT_TRUE(results.at("failed").empty()) << results.dump();
  // DST is the input's own format; one target is skipped, and only PES and EXP appear among the
  // warnings.
  EXPECT_EQ(results.at("skipped").size(), 1u);
  const json& warnings = results.at("warnings");
  // The second element of a warning is the output path, built from the "{stem}_{format}" pattern.
  EXPECT_EQ(column(warnings, 1), (std::vector<std::string>{(out / "cut_pes.pes").string(),
                                                           (out / "cut_exp.exp").string()}));
  EXPECT_EQ(column(warnings, 2), (std::vector<std::string>{"warning", "warning"}));
  const std::string lost =
      "File written from a damaged design: the stitch data ends 1,204 "
      "records before its end record";
  // Each message starts with its target format in brackets, followed by the same text about the
  // lost records.
  EXPECT_EQ(column(warnings, 3), (std::vector<std::string>{"[PES] " + lost, "[EXP] " + lost}));
  const long kept = sewn_stitches_in(out / "cut_pes.pes");
  EXPECT_GT(kept, 0);
  // Some stitches survive, but fewer than the whole design has, since the cut removed some.
  EXPECT_LT(kept, whole);
  // Both outputs are written from the same partial data, so they hold the same number of stitches.
  EXPECT_EQ(sewn_stitches_in(out / "cut_exp.exp"), kept);
}

// Four bytes hold no design of any format that probing tries: whatever the name, nothing is
// converted, and the format the name gives is not skipped as the source's own.
TEST(ConvertBatchProcess, AFileTooShortForAnyDesignConvertsUnderNoName) {
  ScratchDirectory scratch;
  std::vector<std::string> inputs;
  for (const char* name : {"tiny.dst", "tiny.stx", "tiny", "tiny.gcode", "tiny.pes"}) {
    inputs.push_back(scratch.file(name));
    // The same four bytes are written under each of the five names, so any difference in outcome
    // would come from the name alone.
    write_bytes(inputs.back(), {'S', 'T', 'X', '1'});
  }
  const fs::path out = scratch.path() / "out";
  const BackendRun run =
      run_backend_process(batch_arguments(inputs, out.string(), "PES,DST,GCODE"), scratch.path());
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const json results = result_of(run).at("results");
  EXPECT_TRUE(results.at("successful").empty()) << results.dump();
  EXPECT_TRUE(results.at("skipped").empty()) << results.dump();
  EXPECT_TRUE(results.at("warnings").empty()) << results.dump();
  // Three formats for five inputs give 15 failures; even tiny.dst, tiny.pes and tiny.gcode fail
  // rather than being skipped as their own format.
  ASSERT_EQ(results.at("failed").size(), 3 * inputs.size());
  for (const json& failure : results.at("failed")) {
    const std::string name = fs::path(failure.at(0).get<std::string>()).filename().string();
    const std::string message = failure.at(3);
    // find(']') + 2 skips the bracket and the space after it, so "[PES] Failed to read ..." leaves
    // "Failed to read ...".
    EXPECT_EQ(message.substr(message.find(']') + 2), "Failed to read embroidery data from " + name);
  }
  // Nothing is converted, so the output folder is never created.
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace cli
