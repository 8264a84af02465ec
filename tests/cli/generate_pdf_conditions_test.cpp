// generate_pdf through the real executable under hostile conditions: a full disk, rival jobs on
// one output, a low limit on open files, cancellation by signal, names that would leave the
// output folder, inputs that are devices or pipes, logos no decoder reads, very long texts, and
// numbers and characters a page cannot show.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/backend_process.h"
#include "tests/pages/spec_sheet_fixture.h"
#include "tests/platform/pdf/pdf_inspection.h"
#include "tests/platform/pdf/test_images.h"
#include "tests/temporary_location.h"
#include "tests/text_files.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using pages::testing::contains;
using pdf::testing::pdf_text;
using pdf::testing::qpdf_check;
using test_files::read_text;

constexpr const char* kMergeDirectoryPrefix = "qlw_merge_";
constexpr const char* kJobFailed = R"({"success": false, "message": "PDF generation failed."})";
// Compared with the last output line as a whole string, so any change in spacing or wording of the
// backend's result line fails every test that uses it.
constexpr const char* kJobSucceeded =
    R"({"success": true, "message": "PDF generation successful."})";

// Built once on first call; the four paths use three extensions, and linked_designs cycles through
// them in this order, so d0 is .pes, d1 .dst, d2 .jef, d3 .dst, then d4 .pes again.
const std::vector<fs::path>& samples() {
  static const std::vector<fs::path> paths = {
      kSamples / "PES" / "Flower.pes", kSamples / "DST" / "fat-cat.dst",
      kSamples / "JEF" / "Cake 3 - Food.jef", kSamples / "DST" / "heart-with-leaves.dst"};
  return paths;
}

// `count` designs under names of their own, "d{n}{extension}", each a link to a real sample.
std::vector<std::string> linked_designs(const fs::path& directory, int count) {
  // fs::create_symlink throws when a link already exists, so each call needs a folder whose "d{n}"
  // names are not taken yet; the tests give every case its own folder.
  fs::create_directories(directory);
  std::vector<std::string> designs;
  for (int n = 0; n < count; ++n) {
    // The index wraps with modulo, e.g. n = 119 gives 119 % 4 = 3, the DST sample, so the link is
    // "d119.dst" as the open-file test expects.
    const fs::path& sample = samples()[static_cast<std::size_t>(n) % samples().size()];
    const fs::path link = directory / ("d" + std::to_string(n) + sample.extension().string());
    // The sheet names the design by the link's name, not the sample's; the tests look for "File:
    // d0.pes" and "d0_spec.pdf".
    fs::create_symlink(sample, link);
    designs.push_back(link.string());
  }
  return designs;
}

// Matches the part anywhere in a name, not only at its start, so a temporary mark in the middle of
// a file name is found too.
bool holds_name_with(const fs::path& directory, const std::string& part) {
  for (const std::string& name : names_in(directory))
    if (name.find(part) != std::string::npos) return true;
  return false;
}

// One run of the backend; the fields map one to one onto the options built by arguments().
struct Job {
  std::vector<std::string> designs;
  fs::path output;
  bool separate = false;
  std::vector<std::string> more;  // further options
};

// The fixed options come first and `more` is appended after them; designs go as one JSON array
// string such as ["a","b"].
std::vector<std::string> arguments(const Job& job) {
  std::vector<std::string> args = {
      "--action",      "generate_pdf",      "--files",          json(job.designs).dump(),
      "--output_path", job.output.string(), "--separate_files", job.separate ? "true" : "false"};
  args.insert(args.end(), job.more.begin(), job.more.end());
  return args;
}

// Waits for the process, ending it after `limit` so that a run that would wait for ever fails
// the test instead of holding up the suite.
BackendRun finish_within(BackendProcess& process, std::chrono::seconds limit) {
  // Atomic because the watchdog thread reads it while this thread writes it.
  std::atomic<bool> finished = false;
  // Captures locals by reference, so the thread must be joined before this function returns.
  std::thread watchdog([&] {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    // Polls every 20 ms, so a kill comes at most about 20 ms after the limit, and an early finish
    // stops the thread just as quickly.
    while (!finished && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // SIGKILL makes process.finish() return; the test then fails on the missing or wrong result
    // line instead of hanging.
    if (!finished) ::kill(process.pid(), SIGKILL);
  });
  BackendRun run = process.finish();
  // Set before join: otherwise the watchdog would wait out the whole limit and then signal a
  // process that has already ended.
  finished = true;
  watchdog.join();
  return run;
}

BackendRun run_job(const Job& job, const fs::path& working_directory) {
  BackendProcess process(arguments(job), working_directory);
  return finish_within(process, std::chrono::seconds(120));
}

// An empty string when there is no output, so comparisons with the expected result fail cleanly
// instead of reading past an empty vector.
std::string result_line(const BackendRun& run) {
  const std::vector<std::string> lines = run.output_lines();
  return lines.empty() ? std::string() : lines.back();
}

bool holds_merge_directory(const TemporaryLocation& temporary) {
  return holds_name_with(temporary.path(), kMergeDirectoryPrefix);
}

// Whether a merge folder holds at least one page.
bool holds_rendered_page(const TemporaryLocation& temporary) {
  // Only folders whose names start with the merge prefix count, and only once they hold an entry;
  // used to catch a run while pages are being rendered.
  for (const std::string& name : names_in(temporary.path()))
    if (name.starts_with(kMergeDirectoryPrefix) && !names_in(temporary.path() / name).empty())
      return true;
  return false;
}

// A small file system mounted at `path` (a tmpfs, as root may mount): a disk that fills up.
class SmallDisk {
 public:
  // The mount point must exist before mount(); without the privilege to mount, mounted_ stays
  // false and the test skips instead of failing.
  SmallDisk(const fs::path& path, std::size_t bytes) : path_(path) {
    fs::create_directories(path_);
    const std::string options = "size=" + std::to_string(bytes);
    // Here the test passes 1 << 20, so the options read "size=1048576".
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    // MNT_DETACH unmounts even when files on the disk are still open, so the destructor does not
    // fail after a failed job.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  // Copying is deleted so that exactly one object unmounts a given mount.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }

  // Fills the disk with the file "filler" until no more than `free` bytes are left.
  void leave_free(std::size_t free) const {
    // Writes 4096-byte blocks until a write or flush fails because the disk is full, then shrinks
    // the filler by `free` bytes. For example, a filler of 1,040,384 bytes with free = 8192 is cut
    // to 1,032,192.
    const fs::path filler = path_ / "filler";
    {
      // The inner scope closes the stream before the size is read and the file resized.
      std::ofstream out(filler, std::ios::binary);
      const std::string block(4096, 'f');
      // The loop body is empty: the condition writes and flushes, and the stream tests false once
      // either fails.
      while (out.write(block.data(), static_cast<std::streamsize>(block.size())).flush()) {
      }
    }
    const std::uintmax_t size = fs::file_size(filler);
    // Guards the unsigned subtraction: when the filler is no larger than `free`, it is emptied
    // instead of wrapping round to a huge size.
    fs::resize_file(filler, size > free ? size - free : 0);
  }

 private:
  fs::path path_;
  bool mounted_ = false;
};

class SpecSheetConditions : public ::testing::Test {
 protected:
  // Every test runs the real samples; if any is missing, the test is skipped rather than failed.
  void SetUp() override {
    for (const fs::path& sample : samples())
      if (!fs::exists(sample)) GTEST_SKIP() << "sample missing: " << sample;
  }
  ScratchDirectory scratch_;
};

// ---------------------------------------------------------------------------------------------
// A full disk: every write and the close are checked; the job fails naming the cause, and the
// final name keeps what it held.

TEST_F(SpecSheetConditions, AFullDiskFailsTheJobAndTheFinalNameKeepsWhatItHeld) {
  // separate picks one sheet per design, overwrite is passed as --pdf_overwrite_files, and
  // earlier_file puts a sheet at the final name before the run.
  struct Case {
    const char* name;
    bool separate;
    bool overwrite;
    bool earlier_file;
  };
  const Case cases[] = {
      {"combined, replacing an earlier sheet", false, true, true},
      {"combined, no earlier sheet", false, false, false},
      {"separate", true, true, true},
  };
  const std::string earlier = "%PDF-1.4 the user's earlier sheet";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case mounts its own disk under its own name; the mount is undone when `disk` goes out
    // of scope at the end of the iteration.
    const fs::path disk_path = scratch_.path() / c.name;
    const SmallDisk disk(disk_path, 1 << 20);
    // GTEST_SKIP inside the loop leaves the whole test body, so the remaining cases are skipped
    // too.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here";
    const TemporaryLocation temporary(scratch_.path() / "tmp");
    // With separate sheets, the final name checked is the first design's sheet, "d0_spec.pdf".
    const fs::path sheet = disk_path / (c.separate ? "d0_spec.pdf" : "sheets.pdf");
    // Written before the filler, so the earlier sheet survives the filling and takes part in the
    // check.
    if (c.earlier_file) std::ofstream(sheet) << earlier;
    // The test expects 8 KiB to be too little for the job, so the write runs out of space partway.
    disk.leave_free(8 * 1024);
    // Only the filler and any earlier sheet may remain; a partial or temporary file left behind
    // would show up as an extra name. The list is sorted for comparison with names_in.
    std::vector<std::string> expected_names = {"filler"};
    if (c.earlier_file) expected_names.push_back(sheet.filename().string());
    std::sort(expected_names.begin(), expected_names.end());

    // Separate runs name the disk's folder as output, combined runs name the sheet file itself.
    Job job{linked_designs(scratch_.path() / "designs" / c.name, 4),
            c.separate ? disk_path : sheet,
            c.separate,
            {"--pdf_overwrite_files", c.overwrite ? "true" : "false"}};
    const BackendRun run = run_job(job, scratch_.path());

    // The backend exits with 0 even when the job fails; the failure shows only in the result line
    // and on standard error.
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(result_line(run), kJobFailed);
    EXPECT_TRUE(contains(run.standard_error, "Error during PDF generation: "));
    EXPECT_TRUE(contains(run.standard_error, "No space left on device")) << run.standard_error;
    EXPECT_EQ(names_in(disk_path), expected_names);
    if (c.earlier_file) {
      EXPECT_EQ(read_text(sheet), earlier);
    }
    // The run must not leave its merge folder in the temporary location after failing.
    EXPECT_FALSE(holds_merge_directory(temporary));
  }
}

// ---------------------------------------------------------------------------------------------
// Rival jobs on one output

// Jobs that replace the output each write under a temporary name of their own: whichever
// finishes last leaves its complete sheet, never a mixture.
TEST_F(SpecSheetConditions, RivalJobsReplacingOneOutputLeaveOneCompleteSheet) {
  constexpr int kJobs = 3;
  const fs::path output = scratch_.path() / "sheets.pdf";
  // All processes start before any is waited for, so the jobs really run at the same time on one
  // output.
  std::vector<std::unique_ptr<BackendProcess>> processes;
  for (int index = 0; index < kJobs; ++index) {
    const Job job{
        linked_designs(scratch_.path() / ("designs" + std::to_string(index)), 12),
        output,
        false,
        {"--pdf_overwrite_files", "true", "--copyright_message", "Job" + std::to_string(index)}};
    processes.push_back(std::make_unique<BackendProcess>(arguments(job), scratch_.path()));
  }
  for (auto& process : processes) {
    const BackendRun run = finish_within(*process, std::chrono::seconds(120));
    EXPECT_EQ(result_line(run), kJobSucceeded) << run.standard_error;
  }
  ASSERT_TRUE(qpdf_check(output));
  const std::string text = pdf_text(output);
  int jobs_seen = 0;
  for (int index = 0; index < kJobs; ++index)
    jobs_seen += contains(text, "Job" + std::to_string(index)) ? 1 : 0;
  // Exactly one tag must appear: none means the sheet is empty or lost, and two or more mean pages
  // of different jobs were mixed.
  EXPECT_EQ(jobs_seen, 1);
  EXPECT_FALSE(holds_name_with(scratch_.path(), kTemporaryMark));
  EXPECT_FALSE(holds_name_with(scratch_.path(), ".partial"));
}

// Without overwriting, no job's sheet replaces another's, also when both chose the same free
// name: the later one takes the next free number.
TEST_F(SpecSheetConditions, RivalJobsWithoutOverwritingKeepEverySheet) {
  constexpr int kJobs = 3;
  // Both modes run in folders of their own, so the name counts below cannot mix.
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate" : "combined");
    const fs::path out = scratch_.path() / (separate ? "separate" : "combined");
    fs::create_directories(out);
    std::vector<std::unique_ptr<BackendProcess>> processes;
    for (int index = 0; index < kJobs; ++index) {
      // The designs folder holds the mode and the index, so no two calls of linked_designs meet
      // the same names.
      const fs::path designs =
          scratch_.path() / ("designs-" + out.filename().string() + std::to_string(index));
      const Job job{linked_designs(designs, separate ? 2 : 8),
                    separate ? out : out / "sheets.pdf",
                    separate,
                    {"--copyright_message", "Job" + std::to_string(index)}};
      processes.push_back(std::make_unique<BackendProcess>(arguments(job), scratch_.path()));
    }
    for (auto& process : processes) {
      const BackendRun run = finish_within(*process, std::chrono::seconds(120));
      EXPECT_EQ(result_line(run), kJobSucceeded) << run.standard_error;
    }
    const std::vector<std::string> names = names_in(out);
    // With separate sheets each job makes two, 2 × 3 = 6 files; combined, one per job, 3 files.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(separate ? 2 * kJobs : kJobs));
    // A multiset, so a job's tag found in two files counts twice; in separate mode each job must
    // appear exactly twice.
    std::multiset<std::string> jobs;
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(qpdf_check(out / name));
      const std::string text = pdf_text(out / name);
      for (int index = 0; index < kJobs; ++index)
        if (contains(text, "Job" + std::to_string(index))) jobs.insert(std::to_string(index));
    }
    for (int index = 0; index < kJobs; ++index)
      EXPECT_EQ(jobs.count(std::to_string(index)), separate ? 2u : 1u) << index;
  }
}

// ---------------------------------------------------------------------------------------------
// More designs than files may be open at once

TEST_F(SpecSheetConditions, ACombinedRunDoesNotDependOnTheOpenFileLimit) {
  // 120 designs against a soft limit of 80 open files, so a run holding every design open at once
  // would run out.
  constexpr int kDesigns = 120;
  const Job job{linked_designs(scratch_.path() / "designs", kDesigns),
                scratch_.path() / "sheets.pdf",
                false,
                {}};
  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  // Only the soft limit is lowered; the hard limit stays, so the original can be restored
  // afterwards.
  rlimit low = original;
  low.rlim_cur = 80;  // the child inherits it
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Spawned while the limit is low; it is restored right after so that the test process itself is
  // not held to 80.
  BackendProcess process(arguments(job), scratch_.path());
  ::setrlimit(RLIMIT_NOFILE, &original);
  const BackendRun run = finish_within(process, std::chrono::seconds(300));
  ASSERT_EQ(result_line(run), kJobSucceeded) << run.standard_error;
  ASSERT_TRUE(qpdf_check(job.output));
  const std::string text = pdf_text(job.output);
  // Each heading is searched from where the previous one was found, so they must appear in this
  // order: the first two designs, the last one (d119.dst), then the summary.
  std::size_t previous = 0;
  for (const std::string& heading :
       {std::string("File: d0.pes"), std::string("File: d1.dst"),
        "File: d" + std::to_string(kDesigns - 1) + ".dst", std::string("Run Sheet Summary")}) {
    const std::size_t at = text.find(heading, previous);
    ASSERT_NE(at, std::string::npos) << heading;
    previous = at;
  }
}

// ---------------------------------------------------------------------------------------------
// Cancelled by a signal: the run's own temporary files go with it

// Stops the process (SIGSTOP) once `ready` holds and answers whether it held while stopped;
// false when the process ended first.
bool stop_when(BackendProcess& process, const std::function<bool()>& ready) {
  // After 60 seconds without a catch, the answer is false.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    // Polls every 200 µs, since the moment to catch can be short.
    if (!ready()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      continue;
    }
    if (!process.pause()) return false;
    // Checked again after stopping, because the moment may have passed between the check and the
    // stop; in that case the process resumes and the wait goes on.
    if (ready()) return true;
    process.resume();
  }
  return false;
}

TEST_F(SpecSheetConditions, ASignalTakesTheRunsTemporaryFilesWithIt) {
  // signal is the one sent; while_rendering and unnamed choose the moment at which the process is
  // stopped.
  struct Case {
    const char* name;
    int signal;
    bool separate;
    bool while_rendering;  // else while the output is written
    bool unnamed;          // the output is written as an unnamed file, else under a temporary name
  };
  const Case cases[] = {
      {"combined, SIGTERM while pages are rendered", SIGTERM, false, true, true},
      {"combined, SIGINT while the sheet is written", SIGINT, false, false, false},
      {"separate, SIGHUP while a sheet is written", SIGHUP, true, false, false},
      {"combined, SIGINT while the unnamed sheet is written", SIGINT, false, false, true},
      {"separate, SIGHUP while an unnamed sheet is written", SIGHUP, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = scratch_.path() / c.name;
    const fs::path out = root / "out";
    fs::create_directories(out);
    const TemporaryLocation temporary(root / "tmp");
    // 40 designs make the run long enough for each moment to be caught.
    const Job job{linked_designs(root / "designs", 40),
                  c.separate ? out : out / "sheets.pdf",
                  c.separate,
                  {}};
    // The third argument is false exactly for the cases that expect an unnamed output file.
    BackendProcess process(arguments(job), scratch_.path(), !c.unnamed);
    // While rendering, the catch is a merge folder with a page; while writing, it is an unnamed
    // open file or a temporarily named file in the output folder.
    const bool caught = stop_when(process, [&] {
      if (c.while_rendering) return holds_rendered_page(temporary);
      return c.unnamed ? process.holds_unnamed_file_in(out) : holds_name_with(out, kTemporaryMark);
    });
    ASSERT_TRUE(caught) << "the run ended before the moment could be caught";
    ::kill(process.pid(), c.signal);
    process.resume();
    const BackendRun run = finish_within(process, std::chrono::seconds(60));
    // The run must end by that very signal, not by a normal exit.
    EXPECT_EQ(run.end_signal, c.signal);
    EXPECT_FALSE(holds_merge_directory(temporary));
    EXPECT_FALSE(holds_name_with(out, kTemporaryMark));
    // A combined run leaves nothing; a separate run may keep sheets finished before the signal,
    // but each must be a complete PDF.
    if (!c.separate) {
      EXPECT_TRUE(names_in(out).empty());
    }
    for (const std::string& name : names_in(out)) EXPECT_TRUE(qpdf_check(out / name)) << name;
  }
}

// ---------------------------------------------------------------------------------------------
// Names: a PDF never leaves its folder, a combined output names a file

TEST_F(SpecSheetConditions, NamesThatWouldLeaveTheOutputFolderAreRefused) {
  const fs::path out = scratch_.path() / "out";
  fs::create_directories(out);
  // A file in the parent folder, the kind of file the "../" patterns point towards; it must come
  // through unchanged.
  const fs::path beside = scratch_.path() / "x_d0.pdf";
  std::ofstream(beside) << "the user's file beside the folder";
  const std::vector<std::string> designs = linked_designs(scratch_.path() / "designs", 2);
  struct Case {
    std::string pattern;
    std::string message;
  };
  // Each of the first two patterns holds a separator and is refused on that ground; the empty
  // pattern has its own message.
  const Case cases[] = {
      {"../x_{original_name}.pdf", "holds a path separator"},
      {"../../../x_{original_name}.pdf", "holds a path separator"},
      {"", "the PDF file-name pattern is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Separate sheets with overwriting on, so a pattern that were followed could replace the file
    // beside the folder.
    const BackendRun run =
        run_job({designs,
                 out,
                 true,
                 {"--pdf_filename_pattern", c.pattern, "--pdf_overwrite_files", "true"}},
                scratch_.path());
    EXPECT_EQ(result_line(run), kJobFailed);
    EXPECT_TRUE(contains(run.standard_error, c.message)) << run.standard_error;
    EXPECT_TRUE(names_in(out).empty());
    EXPECT_EQ(read_text(beside), "the user's file beside the folder");
  }
}

TEST_F(SpecSheetConditions, ACombinedOutputThatNamesAFolderIsAnError) {
  const fs::path folder = scratch_.path() / "sheets";
  fs::create_directories(folder);
  const std::vector<std::string> designs = linked_designs(scratch_.path() / "designs", 1);
  // An existing folder, a path ending in a slash, and "." each name a folder rather than a file.
  for (const fs::path& output : {folder, scratch_.path() / "new/", scratch_.path() / "."}) {
    SCOPED_TRACE(output);
    const BackendRun run = run_job({designs, output, false, {}}, scratch_.path());
    EXPECT_EQ(result_line(run), kJobFailed);
    EXPECT_TRUE(contains(run.standard_error, "names a folder")) << run.standard_error;
    // After each case only the two folders made above exist, so no case created "new" or any file.
    EXPECT_EQ(names_in(scratch_.path()), (std::vector<std::string>{"designs", "sheets"}));
    EXPECT_TRUE(names_in(folder).empty());
  }
}

// A name only one design makes too long costs that design's sheet alone, with a message.
TEST_F(SpecSheetConditions, ANameTooLongForTheFolderCostsOnlyThatDesign) {
  const fs::path out = scratch_.path() / "out";
  fs::create_directories(out);
  std::vector<std::string> designs = linked_designs(scratch_.path() / "designs", 2);
  // The link's own name is 254 characters, but its sheet would add "_spec.pdf": 250 + 9 = 259,
  // more than the usual 255-byte limit for a name.
  const fs::path long_named = scratch_.path() / "designs" / (std::string(250, 'n') + ".pes");
  fs::create_symlink(samples()[0], long_named);
  // Put between the two other designs, so the test shows that a design after the failing one is
  // still written.
  designs.insert(designs.begin() + 1, long_named.string());
  const BackendRun run = run_job({designs, out, true, {}}, scratch_.path());
  EXPECT_EQ(result_line(run), kJobSucceeded);
  EXPECT_TRUE(contains(run.standard_error,
                       "Cannot write the PDF for " + long_named.string() + ": File name too long"))
      << run.standard_error;
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"d0_spec.pdf", "d1_spec.pdf"}));
}

// ---------------------------------------------------------------------------------------------
// Inputs that are no regular files are refused at once

TEST_F(SpecSheetConditions, DevicesAndPipesAsInputsAreRefusedAtOnce) {
  const std::string fifo = (scratch_.path() / "pipe").string();
  // Reading a pipe with no writer blocks, and /dev/zero never ends, so a run that read these would
  // hang until finish_within kills it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::string> designs = linked_designs(scratch_.path() / "designs", 1);
  // A bad logo only costs the logo: the job still succeeds and the sheet is a valid PDF.
  for (const std::string& logo : {std::string("/dev/zero"), fifo}) {
    SCOPED_TRACE(logo);
    const fs::path output = scratch_.path() / "sheets.pdf";
    const BackendRun run =
        run_job({designs, output, false, {"--logo_path", logo, "--pdf_overwrite_files", "true"}},
                scratch_.path());
    EXPECT_EQ(result_line(run), kJobSucceeded);
    EXPECT_TRUE(
        contains(run.standard_error, "Error preparing logo: " + logo + " is not a regular file"))
        << run.standard_error;
    EXPECT_TRUE(qpdf_check(output));
  }
  // A bad file list is fatal: exit status 1, with the message on the result line.
  for (const std::string& list : {std::string("/dev/zero"), std::string("/dev/urandom"), fifo}) {
    SCOPED_TRACE(list);
    BackendProcess process({"--action", "generate_pdf", "--files_list", list, "--output_path",
                            (scratch_.path() / "listed.pdf").string()},
                           scratch_.path());
    const BackendRun run = finish_within(process, std::chrono::seconds(60));
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(contains(result_line(run),
                         "Fatal error: The file list '" + list + "' is not a regular file"))
        << result_line(run);
  }
}

// A logo no decoder reads is left out with a message; embedded as it came, it made the PDF
// unreadable.
TEST_F(SpecSheetConditions, ALogoThatDoesNotDecodeIsLeftOut) {
  const std::vector<std::string> designs = linked_designs(scratch_.path() / "designs", 1);
  // Three JPEG files from the test helpers that no decoder reads as a whole image.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } logos[] = {
      {"no-scan.jpg", pdf::testing::jpeg_without_scan_data()},
      {"huge.jpg", pdf::testing::jpeg_claiming_huge_size()},
      {"broken-table.jpg", pdf::testing::jpeg_with_broken_huffman_table()},
  };
  for (const auto& logo : logos) {
    SCOPED_TRACE(logo.name);
    const fs::path logo_path =
        scratch_.write_file(logo.name, std::string(logo.bytes.begin(), logo.bytes.end()));
    const fs::path output = scratch_.path() / (std::string(logo.name) + ".pdf");
    const BackendRun run =
        run_job({designs, output, false, {"--logo_path", logo_path.string()}}, scratch_.path());
    // The job still succeeds; only the logo is dropped.
    EXPECT_EQ(result_line(run), kJobSucceeded);
    EXPECT_TRUE(contains(run.standard_error, "Error preparing logo: ")) << run.standard_error;
    EXPECT_TRUE(qpdf_check(output));
    for (const auto& image : pdf::testing::pdf_images(output)) {
      EXPECT_NE(image.width, 40);
      EXPECT_NE(image.width, 30000);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Texts and numbers a page cannot take as they are

TEST_F(SpecSheetConditions, NoTextIsTooLongForADesignOrTheJob) {
  const std::vector<std::string> designs = linked_designs(scratch_.path() / "designs", 2);
  // Both texts are far longer than a line on the page can hold.
  const std::string word(65536, 'w');
  const std::string copyright(66000, 'c');
  for (const bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate" : "combined");
    const fs::path out = scratch_.path() / (separate ? "separate" : "combined");
    fs::create_directories(out);
    const Job job{designs,
                  separate ? out : out / "sheets.pdf",
                  separate,
                  {"--pdf_notes", json({{"d0.pes", "A note: " + word}}).dump(),
                   "--copyright_message", copyright}};
    const BackendRun run = run_job(job, scratch_.path());
    EXPECT_EQ(result_line(run), kJobSucceeded) << run.standard_error;
    std::string text;
    // The text of every file in the folder is joined, so the same checks hold for one combined
    // sheet and for separate ones.
    for (const std::string& name : names_in(out)) {
      EXPECT_TRUE(qpdf_check(out / name)) << name;
      text += pdf_text(out / name);
    }
    EXPECT_TRUE(contains(text, "File: d0.pes"));
    EXPECT_TRUE(contains(text, "File: d1.dst"));
    // What lies on the page of the lines that run off it.
    EXPECT_TRUE(contains(text, "A note:"));
    EXPECT_TRUE(contains(text, std::string(50, 'w')));
    EXPECT_TRUE(contains(text, "\u00a9 " + std::string(50, 'c')));
  }
}

TEST_F(SpecSheetConditions, NegativeZeroBobbinRatioPrintsAsZero) {
  const fs::path output = scratch_.path() / "sheets.pdf";
  // "-0" parses as negative zero, which two-decimal formatting would print as "-0.00".
  const BackendRun run = run_job(
      {linked_designs(scratch_.path() / "designs", 1), output, false, {"--pdf_bobbin_ratio", "-0"}},
      scratch_.path());
  ASSERT_EQ(result_line(run), kJobSucceeded) << run.standard_error;
  const std::string text = pdf_text(output);
  EXPECT_TRUE(contains(text, "Bobbin Thread (x0.00):")) << text;
  EXPECT_FALSE(contains(text, "-0.00"));
}

TEST_F(SpecSheetConditions, ControlCharactersInTheCopyrightLineShowAsBlanks) {
  const fs::path output = scratch_.path() / "sheets.pdf";
  const BackendRun run = run_job({linked_designs(scratch_.path() / "designs", 1),
                                  output,
                                  false,
                                  {"--copyright_message",
                                   "Alpha\tBeta\nGamma\x7f"
                                   "Delta\xc2\x85"
                                   "Eps\rZeta"}},
                                 scratch_.path());
  ASSERT_EQ(result_line(run), kJobSucceeded) << run.standard_error;
  const std::vector<std::string> words =
      pdf::testing::page_words(pdf::testing::placed_words(output), 1);
  ASSERT_GE(words.size(), 7u);
  // The first word on the page is skipped; the six that follow must be the six pieces, split
  // wherever a control character stood.
  EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.begin() + 7),
            (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta"}));
}

}  // namespace
}  // namespace cli
