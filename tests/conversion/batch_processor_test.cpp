/*
 * Exercises BatchProcessor::process_batch against a fake design library, and in one test against
 * the real codecs, checking its results, its progress reports and the files it leaves behind.
 * run_batch wraps each call and records every progress callback next to the returned BatchResults,
 * whose successful, failed, skipped and warnings lists the tests compare with expected outcomes.
 * Each test builds its inputs in its own ScratchDirectory and then checks output paths, messages
 * and directory listings. The last two tests fork batches, kill them with SIGKILL at random
 * moments, check that no final output name holds a partial design, and then rerun the batch with
 * overwriting on.
 */
#include "conversion/batch_processor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "conversion/path_names.h"
#include "tests/conversion/fake_library.h"

namespace {

using conversion::testing::fake_design_text;
using conversion::testing::fake_library;
using conversion::testing::read_text_file;
using conversion::testing::ScratchDirectory;
using conversion::testing::square_pattern;
using conversion::testing::write_fake_design;
using conversion::testing::write_text_file;
using embroidery::Pattern;

// One progress callback's three arguments; the defaulted equality lets whole report sequences be
// compared with one EXPECT_EQ.
struct ProgressReport {
  long long current;
  long long total;
  std::string message;
  bool operator==(const ProgressReport&) const = default;
};

// What one batch returned, together with every progress report it made, in the order they arrived.
struct RecordedBatch {
  conversion::BatchResults results;
  std::vector<ProgressReport> progress;
};

// The defaults are no overwriting, the pattern "{original_name}_{format}" and the fake library;
// expected names such as rose_pes.pes follow from that pattern.
RecordedBatch run_batch(const std::vector<std::string>& files, const std::string& output_directory,
                        const std::vector<std::optional<std::string>>& formats,
                        bool overwrite = false,
                        const std::string& pattern = "{original_name}_{format}",
                        const conversion::DesignLibrary& library = fake_library()) {
  RecordedBatch batch;
  conversion::BatchProcessor processor(library);
  batch.results = processor.process_batch(
      files, output_directory, formats,
      [&](long long current, long long total, const std::string& message) {
        batch.progress.push_back({current, total, message});
      },
      overwrite, pattern);
  return batch;
}

// Keeps only the message texts, in outcome order, so a whole list of outcomes can be compared in
// one assertion.
std::vector<std::string> messages(const std::vector<conversion::FileOutcome>& outcomes) {
  std::vector<std::string> result;
  for (const conversion::FileOutcome& outcome : outcomes) result.push_back(outcome.message);
  return result;
}

TEST(ProcessBatch, WithoutUsableFormatsNothingHappens) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("rose.dst");
  write_fake_design(input, "DST");
  // Three ways of giving no usable format: an empty list, one empty text, and a null beside an
  // empty and a blank text. Each must throw BatchError.
  for (const auto& formats :
       std::vector<std::vector<std::optional<std::string>>>{{}, {""}, {std::nullopt, "", "  "}}) {
    std::vector<ProgressReport> progress;
    conversion::BatchProcessor processor(fake_library());
    try {
      processor.process_batch({input}, scratch.path().string(), formats,
                              [&](long long c, long long t, const std::string& m) {
                                progress.push_back({c, t, m});
                              });
      // Reached only when process_batch returned instead of throwing.
      ADD_FAILURE() << "no failure";
    } catch (const BatchError& failure) {
      EXPECT_STREQ(failure.what(), "No target formats provided.");
    }
    // The throw comes before any progress report, and the listing below shows that nothing was
    // written for any of the three lists.
    EXPECT_TRUE(progress.empty());
  }
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"rose.dst"});
}

TEST(ProcessBatch, AnEmptyFileListOnlyReportsCompletion) {
  // With no files the total is 0, and the only report is the completion message with current and
  // total both 0.
  const RecordedBatch batch = run_batch({}, "out", {"DST"});
  EXPECT_EQ(batch.progress, (std::vector<ProgressReport>{{0, 0, "Batch processing complete."}}));
  EXPECT_TRUE(batch.results.successful.empty() && batch.results.failed.empty() &&
              batch.results.skipped.empty() && batch.results.warnings.empty());
}

TEST(ProcessBatch, SkipsTheSourceFormatAndConvertsTheRestInOrder) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("rose.dst");
  write_fake_design(input, "DST");
  const std::string out = scratch.file("out");
  // Elements that are not texts arrive without a value; they and empty texts are dropped.
  const RecordedBatch batch = run_batch({input}, out, {"dst", "", std::nullopt, "PES"});

  // Nulls and empty texts are dropped and "dst" is matched without regard to case, so two tasks
  // remain. Each report carries the number of tasks finished before it, and the final report has
  // current equal to total.
  EXPECT_EQ(batch.progress,
            (std::vector<ProgressReport>{{0, 2, "Skipping rose.dst -> DST (same format)"},
                                         {1, 2, "Converting rose.dst -> PES"},
                                         {2, 2, "Batch processing complete."}}));
  ASSERT_EQ(batch.results.skipped.size(), 1u);
  const conversion::FileOutcome& skipped = batch.results.skipped[0];
  EXPECT_EQ(skipped.input_path, input);
  // A skipped task writes nothing, so its output path is the input itself.
  EXPECT_EQ(skipped.output_path, input);
  EXPECT_EQ(skipped.status, "skipped");
  EXPECT_EQ(skipped.message, "[DST] Source and target formats are the same");
  ASSERT_EQ(batch.results.successful.size(), 1u);
  const conversion::FileOutcome& converted = batch.results.successful[0];
  // Stem "rose", underscore, the format in lower case, then the format's own extension:
  // rose_pes.pes inside the output directory.
  EXPECT_EQ(converted.output_path, out + "/rose_pes.pes");
  EXPECT_EQ(converted.status, "success");
  EXPECT_EQ(converted.message, "[PES] File written successfully to rose_pes.pes");
  EXPECT_EQ(read_text_file(converted.output_path), fake_design_text("PES", square_pattern()));
}

TEST(ProcessBatch, UnreadableInputsGiveOneErrorPerFormatAndTheBatchGoesOn) {
  ScratchDirectory scratch;
  const std::string good = scratch.file("good.dst");
  write_fake_design(good, "DST");
  struct BadInput {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  // An empty file, a truncated header, 4096 random bytes, a directory, a named pipe, a link to a
  // file that does not exist, and a path that was never created.
  std::vector<BadInput> bad_inputs = {
      {"empty.dst", [](const std::string& p) { write_text_file(p, ""); }},
      {"truncated.dst", [](const std::string& p) { write_text_file(p, "FAKE DS"); }},
      {"random.pes",
       [](const std::string& p) {
         // The fixed seed 7 gives the same noise on every run.
         std::mt19937 bytes(7);
         std::string noise(4096, '\0');
         for (char& c : noise) c = static_cast<char>(bytes());
         write_text_file(p, noise);
       }},
      {"folder.dst", [](const std::string& p) { std::filesystem::create_directory(p); }},
      {"pipe.dst", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
      {"dangling.dst",
       [](const std::string& p) { std::filesystem::create_symlink("nowhere.dst", p); }},
      {"missing.dst", [](const std::string&) {}},
  };
  // Permissions do not stop root from reading; the pipe and the dangling link stand in for it.
  if (::geteuid() != 0) {
    // Added only for a non-root user, because root can read a file whose permissions are all
    // cleared.
    bad_inputs.push_back({"unreadable.dst", [](const std::string& p) {
                            write_fake_design(p, "DST");
                            std::filesystem::permissions(p, std::filesystem::perms::none);
                          }});
  }
  std::vector<std::string> files;
  for (const BadInput& bad : bad_inputs) {
    files.push_back(scratch.file(bad.name));
    bad.make(files.back());
  }
  files.push_back(good);
  const std::string out = scratch.file("out");
  const RecordedBatch batch = run_batch(files, out, {"VP3", "EXP"});

  // Two target formats give two failures for each bad input; the good file, listed last, adds
  // none.
  ASSERT_EQ(batch.results.failed.size(), 2 * bad_inputs.size());
  for (std::size_t i = 0; i < bad_inputs.size(); ++i) {
    SCOPED_TRACE(bad_inputs[i].name);
    const std::string stem = conversion::split_file_name(bad_inputs[i].name).stem;
    // Failures are recorded in file order and, within one file, in format order (VP3, then EXP),
    // so bad input i sits at indexes 2i and 2i+1.
    const conversion::FileOutcome& vp3 = batch.results.failed[2 * i];
    const conversion::FileOutcome& exp = batch.results.failed[2 * i + 1];
    EXPECT_EQ(vp3.message,
              std::string("[VP3] Failed to read embroidery data from ") + bad_inputs[i].name);
    EXPECT_EQ(exp.message,
              std::string("[EXP] Failed to read embroidery data from ") + bad_inputs[i].name);
    // A failed task still reports the path its output would have taken.
    EXPECT_EQ(vp3.output_path, out + "/" + stem + "_vp3.vp3");
    EXPECT_EQ(exp.status, "error");
  }
  EXPECT_EQ(batch.results.successful.size(), 2u);
  // One report per file for each of the two formats, plus the completion report.
  EXPECT_EQ(batch.progress.size(), 2 * files.size() + 1);
  EXPECT_EQ(std::filesystem::exists(out) ? scratch.listing().size() : 0u, scratch.listing().size());
}

// One file, one verdict: a file is read as the format it is detected (and skipped) as.
TEST(ProcessBatch, AFileIsReadAsTheFormatDetectionNamed) {
  // The file is named .pes but holds DST. The DST task is skipped as the same format, and the PES
  // task converts, so the content decides the format and the name does not.
  ScratchDirectory scratch;
  const std::string input = scratch.file("rose.pes");
  write_fake_design(input, "DST");
  const RecordedBatch batch = run_batch({input}, scratch.file("out"), {"DST", "PES"});
  ASSERT_EQ(batch.results.skipped.size(), 1u);
  EXPECT_EQ(batch.results.skipped[0].message, "[DST] Source and target formats are the same");
  ASSERT_EQ(batch.results.successful.size(), 1u);
  EXPECT_EQ(read_text_file(batch.results.successful[0].output_path),
            fake_design_text("PES", square_pattern()));
  EXPECT_TRUE(batch.results.failed.empty());
}

// A design is decoded once however often the batch uses it (detection, reading, every target,
// the same path listed again), and read again once the file has changed, even when only its
// modification time moved by a nanosecond.
TEST(ProcessBatch, ADesignIsDecodedOnceUntilItsFileChanges) {
  Pattern moved;  // the square with other coordinates of the same width: a file of equal size
  // Gives (0,0), (20,0), (0,20), (20,20): for i = 3, x = 20 * 1 and y = 20 * ((3 / 2) % 2) = 20.
  for (int i = 0; i < 4; ++i) moved.add(20 * (i % 2), 20 * ((i / 2) % 2));
  const struct {
    const char* name;
    const char* content;
    bool changed_after_first_use;
    // The reader calls the fake library records, in order, for one batch that lists the same path
    // twice.
    std::vector<std::string> reads;
  } cases[] = {
      {"rose.dst", "DST", false, {"read_any"}},
      // Named PES, read as the DST that detection found by probing.
      {"rose.pes", "DST", false, {"read_any", "PES", "DST"}},
      {"rose.dst", "DST", true, {"read_any", "read_any"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.changed_after_first_use ? " changed" : ""));
    ScratchDirectory scratch;
    const std::string input = scratch.file(c.name);
    write_fake_design(input, c.content);
    // Rewrites the file at the same size and moves only the nanosecond part of its modification
    // time. The ASSERTs inside return from the lambda, not from the test.
    const auto rewrite = [&] {
      struct stat before {};
      ASSERT_EQ(::stat(input.c_str(), &before), 0);
      write_fake_design(input, c.content, moved);
      // Keeps the access time and adds one nanosecond to the modification time, wrapping at a
      // billion so the value stays a valid nanosecond count.
      const timespec times[2] = {
          before.st_atim, {before.st_mtim.tv_sec, (before.st_mtim.tv_nsec + 1) % 1000000000}};
      ASSERT_EQ(::utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
      // The equal size confirms that the file can be told apart only by its timestamp and its
      // content.
      ASSERT_EQ(std::filesystem::file_size(input), static_cast<std::uintmax_t>(before.st_size));
    };
    // Shared with the fake library, which appends the name of each read it performs.
    auto reads = std::make_shared<std::vector<std::string>>();
    conversion::BatchProcessor processor(fake_library(reads));
    bool rewritten = false;
    // The same path twice and two formats make four tasks.
    const conversion::BatchResults results =
        processor.process_batch({input, input}, scratch.file("out"), {"PES", "JEF"},
                                [&](long long, long long, const std::string&) {
                                  // Rewrites the file at the first report only. The expectations
                                  // show that the first listing's outputs still come from the
                                  // original decode and the second listing's from the rewritten
                                  // file.
                                  if (!c.changed_after_first_use || rewritten) return;
                                  rewritten = true;
                                  rewrite();
                                });
    EXPECT_EQ(*reads, c.reads);
    ASSERT_EQ(results.successful.size(), 4u);
    // successful[1] is the first listing's JEF output and successful[3] the second's; only the
    // second sees the moved square.
    EXPECT_EQ(read_text_file(results.successful[1].output_path),
              fake_design_text("JEF", square_pattern()));
    EXPECT_EQ(read_text_file(results.successful[3].output_path),
              fake_design_text("JEF", c.changed_after_first_use ? moved : square_pattern()));
  }
}

TEST(ProcessBatch, ADesignWithoutStitchesIsRefusedForEveryFormat) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("blank.dst");
  // An empty Pattern has no stitches, so the DST target is not skipped as the same format; both
  // targets fail validation.
  write_fake_design(input, "DST", Pattern{});
  const RecordedBatch batch = run_batch({input}, scratch.file("out"), {"DST", "PES"});
  // Not detected (no stitches), so not skipped either.
  EXPECT_EQ(messages(batch.results.failed),
            (std::vector<std::string>{"[DST] Pattern validation failed - no stitches found",
                                      "[PES] Pattern validation failed - no stitches found"}));
  // Failing before any write leaves the output directory uncreated.
  EXPECT_FALSE(std::filesystem::exists(scratch.file("out")));
}

// What a damaged file holds is written for every target, each reported under "warnings" with
// what was lost; the same-format task is still skipped and a failing write still fails.
TEST(ProcessBatch, ADamagedDesignIsWrittenAndReportedAsAWarning) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("rose.dst");
  write_fake_design(input, "DST");
  conversion::DesignLibrary library = conversion::testing::damaged_fake_library(
      {embroidery::ReadDamage::Kind::kRecordsMissing, 1204});
  // EXP's writer is swapped for one that always throws, so that task fails while the damage turns
  // PES and JEF into warnings and DST is still skipped.
  library.write_as["EXP"] = [](const Pattern&, const std::string&) {
    throw embroidery::DesignWriteError("disk full");
  };
  const RecordedBatch batch = run_batch({input}, scratch.file("out"), {"PES", "DST", "EXP", "JEF"},
                                        false, "{original_name}_{format}", library);
  // The count of lost records is printed with a thousands separator: 1204 appears as "1,204".
  const std::string lost =
      "File written from a damaged design: the stitch data ends 1,204 records before its end "
      "record";
  EXPECT_EQ(messages(batch.results.warnings),
            (std::vector<std::string>{"[PES] " + lost, "[JEF] " + lost}));
  for (const conversion::FileOutcome& warning : batch.results.warnings) {
    EXPECT_EQ(warning.status, "warning");
    // substr(1, 3) takes the format between the brackets, for example "PES" from "[PES] File
    // written…".
    EXPECT_EQ(read_text_file(warning.output_path),
              fake_design_text(warning.message.substr(1, 3), square_pattern()));
  }
  EXPECT_TRUE(batch.results.successful.empty());
  EXPECT_EQ(batch.results.skipped.size(), 1u);
  EXPECT_EQ(messages(batch.results.failed),
            (std::vector<std::string>{"[EXP] Error writing pattern to rose_exp.exp: disk full"}));
}

TEST(ProcessBatch, TakenNamesGiveWayToTheInputsStemUnlessOverwriting) {
  const struct {
    const char* name;
    std::vector<const char*> existing;
    bool overwrite;
    const char* output;
    std::vector<const char*> old_kept;
  } cases[] = {
      {"free", {}, false, "rose_dst.dst", {}},
      {"taken", {"rose_dst.dst"}, false, "rose.dst", {"rose_dst.dst"}},
      {"taken twice",
       {"rose_dst.dst", "rose.dst"},
       false,
       "rose (1).dst",
       {"rose_dst.dst", "rose.dst"}},
      {"overwriting", {"rose_dst.dst"}, true, "rose_dst.dst", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    // The input lives in "in", apart from "out", so the stem fallback rose.dst does not meet the
    // input's own file.
    const std::string input = scratch.file("in/rose.pes");
    std::filesystem::create_directory(scratch.file("in"));
    write_fake_design(input, "PES");
    std::filesystem::create_directory(scratch.file("out"));
    // Files holding "old" sit on the names, and the last loop shows that only overwriting replaces
    // them.
    for (const char* name : c.existing)
      write_text_file(scratch.file(std::string("out/") + name), "old");
    const RecordedBatch batch = run_batch({input}, scratch.file("out"), {"DST"}, c.overwrite);
    ASSERT_EQ(batch.results.successful.size(), 1u);
    EXPECT_EQ(batch.results.successful[0].output_path,
              scratch.file(std::string("out/") + c.output));
    EXPECT_EQ(batch.results.successful[0].message,
              std::string("[DST] File written successfully to ") + c.output);
    EXPECT_EQ(read_text_file(scratch.file(std::string("out/") + c.output)),
              fake_design_text("DST", square_pattern()));
    for (const char* name : c.old_kept)
      EXPECT_EQ(read_text_file(scratch.file(std::string("out/") + name)), "old");
  }
}

TEST(ProcessBatch, TheOutputPathIsTheFileWrittenWhenTheNameIsTakenMeanwhile) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("rose.pes");
  write_fake_design(input, "PES");
  const std::string out = scratch.file("out");
  std::filesystem::create_directory(out);
  conversion::BatchProcessor processor(fake_library());
  // Another writer takes the chosen name after the batch chose it and before it writes.
  const conversion::BatchResults results = processor.process_batch(
      {input}, out, {"DST"}, [&](long long, long long, const std::string& message) {
        // Writes "theirs" on the first choice when the Converting report arrives. The batch must
        // then write to "rose_dst (1).dst" and report that path while leaving the other file as it
        // was.
        if (message.starts_with("Converting")) write_text_file(out + "/rose_dst.dst", "theirs");
      });
  ASSERT_EQ(results.successful.size(), 1u);
  EXPECT_EQ(results.successful[0].output_path, out + "/rose_dst (1).dst");
  EXPECT_EQ(results.successful[0].message, "[DST] File written successfully to rose_dst (1).dst");
  EXPECT_EQ(read_text_file(out + "/rose_dst (1).dst"), fake_design_text("DST", square_pattern()));
  EXPECT_EQ(read_text_file(out + "/rose_dst.dst"), "theirs");
}

TEST(ProcessBatch, TheSameFormatTwice) {
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    ScratchDirectory scratch;
    const std::string input = scratch.file("rose.pes");
    write_fake_design(input, "PES");
    // "DST" and "dst" are one format. Without overwriting, the second task finds rose_dst.dst
    // taken and falls back to rose.dst; with overwriting it writes rose_dst.dst again.
    const RecordedBatch batch = run_batch({input}, scratch.file("out"), {"DST", "dst"}, overwrite);
    ASSERT_EQ(batch.results.successful.size(), 2u);
    EXPECT_EQ(batch.results.successful[0].output_path, scratch.file("out/rose_dst.dst"));
    EXPECT_EQ(batch.results.successful[1].output_path,
              scratch.file(overwrite ? "out/rose_dst.dst" : "out/rose.dst"));
    // The listing counts the input, the "out" directory and the outputs: 4 with two files written,
    // 3 with one.
    EXPECT_EQ(scratch.listing().size(), overwrite ? 3u : 4u);
  }
}

// With an empty output directory each output goes beside its input, and a relative input gives a
// relative output path.
TEST(ProcessBatch, OutputsGoBesideRelativeAndAbsoluteInputsWithoutAnOutputDirectory) {
  ScratchDirectory scratch;
  std::filesystem::create_directories(scratch.file("in/nested"));
  write_fake_design(scratch.file("in/nested/a.dst"), "DST");
  write_fake_design(scratch.file("b.dst"), "DST");
  const auto previous = std::filesystem::current_path();
  // The working directory is changed so the relative inputs resolve inside the scratch directory,
  // and it is restored right after the batch.
  std::filesystem::current_path(scratch.path());
  const RecordedBatch batch =
      run_batch({"in/nested/a.dst", "b.dst", scratch.file("in/nested/a.dst")}, "", {"EXP"});
  std::filesystem::current_path(previous);
  ASSERT_EQ(batch.results.successful.size(), 3u);
  EXPECT_EQ(batch.results.successful[0].input_path, "in/nested/a.dst");
  EXPECT_EQ(batch.results.successful[0].output_path, "in/nested/a_exp.exp");
  EXPECT_EQ(batch.results.successful[1].output_path, "b_exp.exp");
  // The third input is the first file under its absolute path; a_exp.exp is already taken, so it
  // falls back to the stem and becomes a.exp.
  EXPECT_EQ(batch.results.successful[2].output_path, scratch.file("in/nested/a.exp"));
  EXPECT_TRUE(std::filesystem::exists(scratch.file("in/nested/a_exp.exp")));
  EXPECT_TRUE(std::filesystem::exists(scratch.file("b_exp.exp")));
}

TEST(ProcessBatch, UnusualFileNames) {
  const struct {
    const char* input;
    const char* format;
    const char* output;  // empty when the task fails
  } cases[] = {
      {"with space.dst", "PES", "with space_pes.pes"},
      {"my.design.v2.dst", "PES", "my.design.v2_pes.pes"},
      {"Größe Ärger.dst", "XXX", "Größe Ärger_xxx.xxx"},
      {".hidden.dst", "PES", ".hidden_pes.pes"},
      {"UPPER.DST", "u01", "UPPER_u01.u01"},
      // Without an extension the generic read cannot choose a reader; the DST reader that
      // detection found reads it.
      {".dst", "PES", ".dst_pes.pes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ScratchDirectory scratch;
    const std::string input = scratch.file(c.input);
    write_fake_design(input, "DST");
    const RecordedBatch batch = run_batch({input}, scratch.file("out"), {c.format});
    if (*c.output) {
      ASSERT_EQ(batch.results.successful.size(), 1u);
      EXPECT_EQ(batch.results.successful[0].output_path,
                scratch.file(std::string("out/") + c.output));
      EXPECT_TRUE(std::filesystem::exists(scratch.file(std::string("out/") + c.output)));
    } else {
      ASSERT_EQ(batch.results.failed.size(), 1u);
      EXPECT_EQ(batch.results.failed[0].message,
                std::string("[PES] Failed to read embroidery data from ") + c.input);
    }
  }
}

TEST(ProcessBatch, NamingPatternsCannotLeaveTheOutputDirectory) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("in/rose.dst");
  std::filesystem::create_directory(scratch.file("in"));
  write_fake_design(input, "DST");
  for (const char* pattern :
       {"../{original_name}", "sub/{original_name}", "/tmp/{original_name}"}) {
    SCOPED_TRACE(pattern);
    const RecordedBatch batch = run_batch({input}, scratch.file("out"), {"PES"}, false, pattern);
    ASSERT_EQ(batch.results.failed.size(), 1u);
    EXPECT_TRUE(batch.results.failed[0].message.starts_with("[PES] Invalid output name "))
        << batch.results.failed[0].message;
  }
  // Only the input's directory and the input remain, so not even "out" was created.
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"in", "in/rose.dst"}));
}

TEST(ProcessBatch, FormatsWithoutAWriterEntry) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("rose.pes");
  write_fake_design(input, "PES");
  // BRO's write fails and leaves no file, the unknown "xyz" is written as DST under rose_xyz.dst,
  // and " pes " is trimmed, matched and skipped.
  const RecordedBatch batch = run_batch({input}, scratch.file("out"), {"BRO", "xyz", " pes "});
  // " pes " is PES once trimmed: the source format, skipped.
  EXPECT_EQ(messages(batch.results.skipped),
            std::vector<std::string>{"[PES] Source and target formats are the same"});
  ASSERT_EQ(batch.results.failed.size(), 1u);
  EXPECT_EQ(batch.results.failed[0].output_path, scratch.file("out/rose_bro.bro"));
  EXPECT_TRUE(
      batch.results.failed[0].message.starts_with("[BRO] Error writing pattern to rose_bro.bro: "));
  ASSERT_EQ(batch.results.successful.size(), 1u);
  EXPECT_EQ(batch.results.successful[0].output_path, scratch.file("out/rose_xyz.dst"));
  EXPECT_EQ(read_text_file(scratch.file("out/rose_xyz.dst")),
            fake_design_text("DST", square_pattern()));
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"out", "out/rose_xyz.dst", "rose.pes"}));
}

// Stitch count of a fake design file, or -1 when it does not read completely.
long stitches_in(const std::string& path) {
  // The format is chosen from the lower-cased extension, and any extension other than .pes or .exp
  // is read as XXX.
  const std::string format = conversion::lower_extension(path) == ".pes"   ? "PES"
                             : conversion::lower_extension(path) == ".exp" ? "EXP"
                                                                           : "XXX";
  try {
    return static_cast<long>(conversion::testing::read_fake(format, path).stitches.size());
  } catch (...) {
    return -1;
  }
}

// The fake library with writers that take their time, writing a design in small flushed pieces,
// so that a kill often lands while a file is half-written.
conversion::DesignLibrary slow_writing_library() {
  // Writes 1024 bytes at a time and sleeps 1 ms after each flushed piece, so a large design spends
  // many milliseconds half-written on disk.
  constexpr std::size_t kPieceBytes = 1024;
  conversion::DesignLibrary library = fake_library();
  for (auto& [format, writer] : library.write_as) {
    // The init-capture copies the format name into each writer, because the writer outlives this
    // loop.
    writer = [format = format](const Pattern& pattern, const std::string& path) {
      const std::string text = fake_design_text(format, pattern);
      std::ofstream output(path, std::ios::binary | std::ios::trunc);
      for (std::size_t at = 0; at < text.size(); at += kPieceBytes) {
        output << text.substr(at, kPieceBytes) << std::flush;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A stream that failed at any point is turned into the library's write error after the last
      // piece.
      if (!output) throw embroidery::DesignWriteError("write failed");
    };
  }
  return library;
}

// Counts the stitch records of a final output, or -1 when it does not read completely.
using StitchCounter = std::function<long(const std::string& path)>;

// Kills batches at random moments, checks that every final name holds a complete design or an
// empty placeholder, then runs the batch once more with overwriting on and expects every output
// in place and complete.
void kill_batches_then_rerun(const conversion::DesignLibrary& library,
                             const std::vector<std::string>& inputs,
                             const std::vector<std::optional<std::string>>& formats,
                             const std::string& out, const StitchCounter& stitches_in,
                             long expected_stitches, std::chrono::microseconds longest_wait) {
  // Eight kills with the seed 12345, so the waits repeat from run to run; even-numbered kills run
  // with overwriting and odd-numbered ones without.
  constexpr int kKills = 8;
  std::mt19937 random(12345);
  for (int kill = 0; kill < kKills; ++kill) {
    const bool overwrite = kill % 2 == 0;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child runs the batch with no progress callback and leaves through _exit, which skips
    // atexit handlers and static destructors in the forked copy of the test process.
    if (child == 0) {
      conversion::BatchProcessor(library).process_batch(inputs, out, formats, nullptr, overwrite);
      ::_exit(0);
    }
    // Waits a random time below longest_wait, which must be at least one microsecond because the
    // modulo divides by it.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % longest_wait.count()));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    // A kill that came before the output directory was made leaves nothing to check.
    if (!std::filesystem::exists(out)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      const std::string name = entry.path().filename().string();
      // Names containing ".tmp-" are skipped, and empty files are let through as placeholders. Any
      // other file must hold every expected stitch.
      if (name.find(".tmp-") != std::string::npos) continue;  // never a final name
      SCOPED_TRACE(name);
      if (std::filesystem::file_size(entry.path()) == 0) continue;  // a placeholder
      EXPECT_EQ(stitches_in(entry.path().string()), expected_stitches);
    }
  }

  // With overwriting on, the rerun must succeed for every pair of input and format and leave each
  // output readable in full.
  const conversion::BatchResults rerun =
      conversion::BatchProcessor(library).process_batch(inputs, out, formats, nullptr, true);
  EXPECT_EQ(rerun.successful.size(), inputs.size() * formats.size());
  for (const conversion::FileOutcome& outcome : rerun.successful) {
    EXPECT_EQ(stitches_in(outcome.output_path), expected_stitches) << outcome.output_path;
  }
}

TEST(ProcessBatch, KilledAtRandomMomentsLeavesNoPartialFinalFile) {
  // Ten inputs of 2000 stitches, three target formats, and kills at any moment up to 600 ms.
  constexpr int kInputs = 10;
  constexpr int kStitches = 2000;
  ScratchDirectory scratch;
  std::vector<std::string> inputs;
  std::filesystem::create_directories(scratch.file("in"));
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back(scratch.file("in/design " + std::to_string(i) + ".dst"));
    write_fake_design(inputs.back(), "DST", square_pattern(kStitches));
  }
  kill_batches_then_rerun(slow_writing_library(), inputs, {"PES", "EXP", "XXX"},
                          scratch.file("out"), stitches_in, kStitches,
                          std::chrono::milliseconds(600));
}

// Counts only STITCH commands, so other commands do not change the number compared.
long sewn_stitches(const Pattern& pattern) {
  return static_cast<long>(embroidery::count_commands(pattern, embroidery::STITCH));
}

TEST(ProcessBatch, KilledAtRandomMomentsWithTheRealCodecs) {
  constexpr int kInputs = 10;
  const std::string sample = std::string(SAMPLES_DIR) + "/DST/Cake 3.dst";
  constexpr std::size_t kTargets = 3;
  long expected = 0;
  try {
    // The sample's stitch count is the expected value for every output. The test is skipped when
    // the DST reader throws UnsupportedFormatError.
    expected = sewn_stitches(embroidery::read_any(sample));
  } catch (const embroidery::UnsupportedFormatError& missing) {
    GTEST_SKIP() << "the DST reader is not built yet: " << missing.what();
  }
  // Three machine formats whose writer and reader are both built.
  std::vector<std::optional<std::string>> formats;
  // Each format is probed with a write-then-read round trip of the square. The first three that
  // succeed are kept, and formats that throw UnsupportedFormatError are passed over.
  for (const char* format : {"PES", "EXP", "XXX", "JEF", "VP3", "U01", "PEC"}) {
    try {
      (void)embroidery::read_bytes_as(format, embroidery::write_bytes_as(format, square_pattern()));
      if (formats.size() < kTargets) formats.push_back(format);
    } catch (const embroidery::UnsupportedFormatError&) {
    }
  }
  if (formats.size() < kTargets) GTEST_SKIP() << "fewer than three codecs are built yet";
  ScratchDirectory scratch;
  std::vector<std::string> inputs;
  std::filesystem::create_directories(scratch.file("in"));
  for (int i = 0; i < kInputs; ++i) {
    inputs.push_back(scratch.file("in/cake " + std::to_string(i) + ".dst"));
    std::filesystem::copy_file(sample, inputs.back());
  }
  // Counts the sewn stitches of a real output, and gives -1 on any exception so that a partial
  // file fails the comparison.
  const StitchCounter real_stitches_in = [](const std::string& path) -> long {
    try {
      return sewn_stitches(embroidery::read_any(path));
    } catch (...) {
      return -1;
    }
  };
  // The real codecs are given waits of up to 60 ms for each kill.
  kill_batches_then_rerun(conversion::embroidery_library(), inputs, formats, scratch.file("out"),
                          real_stitches_in, expected, std::chrono::milliseconds(60));
}

}  // namespace
