/*
 * Drives ConversionEngine::_write_pattern through a table of cases and a set of stand-alone tests,
 * each in a fresh ScratchDirectory, and checks the returned (ok, message) pair and exactly which
 * files remain on disk. engine_with_dst_writer replaces the "DST" entry of the fake library's
 * write_as map with a test writer, so a case can make writing fail half-way, produce nothing, or
 * disturb the final name while the design is written. Between them the cases cover numbered names
 * for taken paths, overwriting, created directories, over-long names, refused directories, a full
 * disk, concurrent writers and formats without a writer entry.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "conversion/conversion_engine.h"
#include "tests/conversion/fake_library.h"

namespace conversion {
namespace {

using embroidery::Pattern;
using testing::fake_design_text;
using testing::fake_library;
using testing::read_text_file;
using testing::ScratchDirectory;
using testing::square_pattern;
using testing::write_text_file;

// Content of a pre-existing output, compared after failures and after numbered writes to prove the
// earlier file was left untouched.
constexpr const char* kOldContent = "old design";

// An empty writer keeps fake_library()'s own DST writer; a non-empty one replaces only the "DST"
// entry, so every other format still comes from the fake library.
ConversionEngine engine_with_dst_writer(PatternWriter writer) {
  DesignLibrary library = fake_library();
  if (writer) library.write_as["DST"] = std::move(writer);
  return ConversionEngine(library);
}

// Writes part of a design, then fails as a full disk or a crashing codec would.
void fail_half_way(const Pattern&, const std::string& path) {
  // The cases using this expect out.dst to keep kOldContent and nothing else to be listed, even
  // with overwriting on, so the engine must hand the writer a path other than the final name and
  // remove it when the writer throws.
  write_text_file(path, "FAKE DST\n0 0");
  throw embroidery::DesignWriteError("device lost half-way");
}

// Creates no file at all; the engine must detect this after the writer returns and report the
// output as missing or empty.
void write_nothing(const Pattern&, const std::string&) {}

// Leaves an empty file, reported the same way as no file; the cases also expect the empty file to
// be gone afterwards.
void write_zero_bytes(const Pattern&, const std::string& path) {
  write_text_file(path, "");
}

// One row of the table: setup prepares the scratch directory before the engine runs, and listing
// is the complete expected scratch.listing(), with subdirectories and their contents as relative
// paths.
struct WriteCase {
  const char* name;
  std::function<void(const ScratchDirectory&)> setup;
  PatternWriter writer;  // empty: the fake DST writer
  std::string output;    // relative to the scratch directory
  bool overwrite;
  bool ok;
  std::string message;  // a prefix when it ends in ": "
  std::vector<std::string> listing;
  // Only files whose content matters appear here; other files are checked by listing alone.
  std::vector<std::pair<std::string, std::string>> contents;  // file, expected content
};

// Setup for the cases that need out.dst to be taken already.
void existing_out(const ScratchDirectory& scratch) {
  write_text_file(scratch.file("out.dst"), kOldContent);
}

// Expected text of every successful write: what the fake DST writer produces for square_pattern(),
// the same pattern the test loop writes.
std::string new_design() {
  return fake_design_text("DST", square_pattern());
}

// The number goes between the stem and the last extension ("my.design (1).dst"), and the extension
// keeps its case. Messages name only the final file name, never its directories ("a/b c/out.dst"
// reports "out.dst"). With a writer that fails half-way the old out.dst survives even with
// overwriting on. 251 'n' plus ".dst" is 255 bytes, the longest name the test treats as allowed;
// 300 is over that, and its message ends with the system's "File name too long".
std::vector<WriteCase> write_cases() {
  return {
      {"new name",
       nullptr,
       nullptr,
       "out.dst",
       false,
       true,
       "File written successfully to out.dst",
       {"out.dst"},
       {{"out.dst", new_design()}}},
      {"taken name, overwriting off",
       existing_out,
       nullptr,
       "out.dst",
       false,
       true,
       "File written successfully to out (1).dst",
       {"out (1).dst", "out.dst"},
       {{"out.dst", kOldContent}, {"out (1).dst", new_design()}}},
      {"taken name, overwriting on",
       existing_out,
       nullptr,
       "out.dst",
       true,
       true,
       "File written successfully to out.dst",
       {"out.dst"},
       {{"out.dst", new_design()}}},
      {"several dots",
       [](const ScratchDirectory& s) { write_text_file(s.file("my.design.dst"), "x"); },
       nullptr,
       "my.design.dst",
       false,
       true,
       "File written successfully to my.design (1).dst",
       {"my.design (1).dst", "my.design.dst"},
       {}},
      {"upper-case extension keeps its case",
       [](const ScratchDirectory& s) { write_text_file(s.file("A.DST"), "x"); },
       nullptr,
       "A.DST",
       false,
       true,
       "File written successfully to A (1).DST",
       {"A (1).DST", "A.DST"},
       {}},
      {"missing directories are created",
       nullptr,
       nullptr,
       "a/b c/out.dst",
       false,
       true,
       "File written successfully to out.dst",
       {"a", "a/b c", "a/b c/out.dst"},
       {}},
      {"non-ASCII and spaces",
       nullptr,
       nullptr,
       "Größe Ärger.dst",
       false,
       true,
       "File written successfully to Größe Ärger.dst",
       {"Größe Ärger.dst"},
       {}},
      {"writer fails half-way, overwriting off",
       existing_out,
       fail_half_way,
       "out.dst",
       false,
       false,
       "Error writing pattern to out.dst: device lost half-way",
       {"out.dst"},
       {{"out.dst", kOldContent}}},
      {"writer fails half-way, overwriting on",
       existing_out,
       fail_half_way,
       "out.dst",
       true,
       false,
       "Error writing pattern to out.dst: device lost half-way",
       {"out.dst"},
       {{"out.dst", kOldContent}}},
      {"writer writes nothing",
       nullptr,
       write_nothing,
       "out.dst",
       false,
       false,
       "Failed to write to out.dst. File is missing or empty.",
       {},
       {}},
      {"writer writes 0 bytes",
       nullptr,
       write_zero_bytes,
       "out.dst",
       true,
       false,
       "Failed to write to out.dst. File is missing or empty.",
       {},
       {}},
      {"writer writes nothing beside a taken name",
       existing_out,
       write_zero_bytes,
       "out.dst",
       false,
       false,
       "Failed to write to out (1).dst. File is missing or empty.",
       {"out.dst"},
       {{"out.dst", kOldContent}}},
      {"directory part is a file",
       [](const ScratchDirectory& s) { write_text_file(s.file("file"), "x"); },
       nullptr,
       "file/out.dst",
       false,
       false,
       "Error writing pattern to out.dst: ",
       {"file"},
       {}},
      {"final name is a directory, overwriting on",
       [](const ScratchDirectory& s) {
         // A directory holds the final name. With overwriting on, only the last step fails ("Error
         // finalizing file") and the directory stays; the next case shows that with overwriting
         // off a directory just counts as a taken name.
         std::filesystem::create_directory(s.file("out.dst"));
         // The file inside lets the listing show that the directory's content is left in place.
         write_text_file(s.file("out.dst/keep"), "x");
       },
       nullptr,
       "out.dst",
       true,
       false,
       "Error finalizing file out.dst: ",
       {"out.dst", "out.dst/keep"},
       {}},
      {"final name is a directory, overwriting off",
       [](const ScratchDirectory& s) { std::filesystem::create_directory(s.file("out.dst")); },
       nullptr,
       "out.dst",
       false,
       true,
       "File written successfully to out (1).dst",
       {"out (1).dst", "out.dst"},
       {}},
      {"name longer than a directory allows",
       nullptr,
       nullptr,
       std::string(300, 'n') + ".dst",
       false,
       false,
       "Error writing pattern to " + std::string(300, 'n') + ".dst: File name too long",
       {},
       {}},
      // The temporary name, longer than the final one, is cut back to fit beside it.
      {"the longest name a directory allows",
       nullptr,
       nullptr,
       std::string(251, 'n') + ".dst",
       false,
       true,
       "File written successfully to " + std::string(251, 'n') + ".dst",
       {std::string(251, 'n') + ".dst"},
       {{std::string(251, 'n') + ".dst", new_design()}}},
      {"the longest name, taken, overwriting on",
       [](const ScratchDirectory& s) {
         // With overwriting on, a taken name of the maximum length is replaced in place, so the
         // temporary name beside it must still fit in the directory.
         write_text_file(s.file(std::string(251, 'n') + ".dst"), "x");
       },
       nullptr,
       std::string(251, 'n') + ".dst",
       true,
       true,
       "File written successfully to " + std::string(251, 'n') + ".dst",
       {std::string(251, 'n') + ".dst"},
       {{std::string(251, 'n') + ".dst", new_design()}}},
  };
}

// Each case gets its own ScratchDirectory and engine, so no case sees another's files;
// SCOPED_TRACE names the case when an expectation fails.
TEST(WritePattern, OutcomesMessagesAndWhatIsLeftOnDisk) {
  for (const WriteCase& c : write_cases()) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    if (c.setup) c.setup(scratch);
    const ConversionEngine engine = engine_with_dst_writer(c.writer);
    const Pattern pattern = square_pattern();
    const auto [ok, message] =
        engine._write_pattern(&pattern, scratch.file(c.output), "DST", c.overwrite);
    EXPECT_EQ(ok, c.ok);
    // Only a prefix can be compared here, because the tail of the message is the system's error
    // text, which differs between platforms.
    if (c.message.ends_with(": ")) {
      EXPECT_TRUE(message.starts_with(c.message)) << message;
    } else {
      EXPECT_EQ(message, c.message);
    }
    // The listing is compared whole, so a leftover temporary, partial or empty file fails the
    // case.
    EXPECT_EQ(scratch.listing(), c.listing);
    for (const auto& [file, content] : c.contents)
      EXPECT_EQ(read_text_file(scratch.file(file)), content) << file;
  }
}

// None of these patterns has a stitch that pierces the fabric: a null pointer, no commands, only
// an end, or only jumps, trims, colour changes and stops. Each must be refused with the same
// message before anything is written, with either overwrite setting.
TEST(WritePattern, NoNeedlePenetrationTouchesNothing) {
  ScratchDirectory scratch;
  const ConversionEngine engine = engine_with_dst_writer(nullptr);
  const Pattern empty;
  Pattern end_only;
  end_only.end();
  Pattern moves_only;
  moves_only.add(0, 0, embroidery::JUMP);
  moves_only.add(50, 0, embroidery::JUMP);
  moves_only.add(50, 0, embroidery::TRIM);
  moves_only.add(50, 0, embroidery::COLOR_CHANGE);
  moves_only.add(80, 0, embroidery::STOP);
  moves_only.end();
  for (const Pattern* pattern :
       std::vector<const Pattern*>{nullptr, &empty, &end_only, &moves_only}) {
    for (bool overwrite : {false, true}) {
      const auto [ok, message] =
          engine._write_pattern(pattern, scratch.file("new/out.dst"), "DST", overwrite);
      EXPECT_FALSE(ok);
      EXPECT_EQ(message, "Pattern validation failed - no stitches found");
    }
  }
  // Not even the missing directory "new" may be created for a refused pattern.
  EXPECT_TRUE(scratch.listing().empty());
}

// A bare name has an empty directory part, and the file must then land in the working directory,
// which is switched to the scratch directory for the call.
TEST(WritePattern, WithoutADirectoryPartWritesInTheWorkingDirectory) {
  ScratchDirectory scratch;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  const Pattern pattern = square_pattern();
  const auto [ok, message] =
      engine_with_dst_writer(nullptr)._write_pattern(&pattern, "out.dst", "DST", false);
  // Restored before the checks and before the scratch directory is destroyed, so later tests do
  // not run inside a removed directory.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"out.dst"});
}

// out.dst and out (1).dst through out (4999).dst exist beforehand; the empty numbered files only
// need to take their names.
TEST(WritePattern, GivesUpAfterFiveThousandNumberedNames) {
  ScratchDirectory scratch;
  write_text_file(scratch.file("out.dst"), kOldContent);
  for (int n = 1; n < 5000; ++n)
    write_text_file(scratch.file("out (" + std::to_string(n) + ").dst"), "");
  const ConversionEngine engine = engine_with_dst_writer(nullptr);
  const Pattern pattern = square_pattern();

  // The last numbered name is still tried.
  auto [ok, message] = engine._write_pattern(&pattern, scratch.file("out.dst"), "DST", false);
  // The first call takes 5000, so the numbered search includes 5000.
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "File written successfully to out (5000).dst");

  // Every name through 5000 is now taken, so the search stops with the allocation error instead of
  // going further.
  std::tie(ok, message) = engine._write_pattern(&pattern, scratch.file("out.dst"), "DST", false);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Could not allocate unique filename for out.dst");
  // out.dst plus 5000 numbered names; the failing call added nothing.
  EXPECT_EQ(scratch.listing().size(), 5001u);
  EXPECT_EQ(read_text_file(scratch.file("out.dst")), kOldContent);
}

TEST(WritePattern, ADirectoryThatRefusesNewFilesFailsCleanly) {
  ScratchDirectory scratch;
  std::string directory = scratch.file("locked");
  // Root ignores permission bits, so a locked directory would not refuse it.
  if (::geteuid() == 0) {
    // Permissions do not stop root; /proc refuses new files to everyone.
    directory = "/proc/self";
  } else {
    std::filesystem::create_directory(directory);
    // Read and execute without write: the directory can be listed and entered, but no entry can be
    // created in it.
    std::filesystem::permissions(
        directory, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  const ConversionEngine engine = engine_with_dst_writer(nullptr);
  const Pattern pattern = square_pattern();
  // The message ends with the system's own reason, whatever it is here.
  const int refused = ::open((directory + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  ASSERT_LT(refused, 0);
  const std::string reason = std::generic_category().message(errno);
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    const auto [ok, message] =
        engine._write_pattern(&pattern, directory + "/out.dst", "DST", overwrite);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.starts_with("Error writing pattern to out.dst: ")) << message;
    EXPECT_TRUE(message.ends_with(": " + reason)) << message;
  }
  // Neither overwrite setting may leave a final file behind.
  EXPECT_FALSE(std::filesystem::exists(directory + "/out.dst"));
}

// /proc/self refuses new directories, so the missing directory part cannot be created and the
// write must fail before any design is written.
TEST(WritePattern, AnOutputDirectoryThatCannotBeCreatedFailsCleanly) {
  const ConversionEngine engine = engine_with_dst_writer(nullptr);
  const Pattern pattern = square_pattern();
  const auto [ok, message] =
      engine._write_pattern(&pattern, "/proc/self/new-directory/out.dst", "DST", false);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(message.starts_with("Error writing pattern to out.dst: ")) << message;
}

// A full disk, made with a file-size limit in a child process so the test needs no mount.
TEST(WritePattern, AFullDiskLeavesTheOldFileAndNoPartialFile) {
  // Limit on the size of any file the child writes; the earlier out.dst is written by the parent
  // before the fork.
  constexpr rlim_t kDiskBytes = 16 * 1024;
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    ScratchDirectory scratch;
    write_text_file(scratch.file("out.dst"), kOldContent);
    // The limit and the ignored signal apply only to the child. Its gtest expectations would not
    // reach the parent, so the child reports through its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      const rlimit limit{kDiskBytes, kDiskBytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      // The real writer's output for this pattern must exceed kDiskBytes so that a write fails
      // with EFBIG.
      const Pattern large = square_pattern(20000);
      const auto [ok, message] =
          ConversionEngine()._write_pattern(&large, scratch.file("out.dst"), "DST", overwrite);
      // The real writer says why: the file cannot grow.
      ::_exit(!ok && message.starts_with("Error writing pattern to out.dst: ") &&
                      message.ends_with(": " + std::generic_category().message(EFBIG))
                  ? 0
                  : 1);
    }
    int status = 0;
    // The parent waits for the child, then checks on disk that the old content survives and no
    // partial or temporary file remains.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(scratch.listing(), std::vector<std::string>{"out.dst"});
    EXPECT_EQ(read_text_file(scratch.file("out.dst")), kOldContent);
  }
}

TEST(WritePattern, AFailedRenameFallsBackToTheNextFreeName) {
  // While the design is written, something puts a directory where the placeholder was: the
  // rename into place fails and the design lands under the next free name instead.
  ScratchDirectory scratch;
  const std::string final_path = scratch.file("out.dst");
  const ConversionEngine engine =
      engine_with_dst_writer([&](const Pattern& pattern, const std::string& path) {
        // The final name is removed first so that the directory can take its place.
        std::filesystem::remove(final_path);
        std::filesystem::create_directory(final_path);
        write_text_file(final_path + "/keep", "x");
        // The design still goes to the path the engine handed the writer, so only the rename into
        // place fails.
        write_text_file(path, fake_design_text("DST", pattern));
      });
  const Pattern pattern = square_pattern();
  const auto [ok, message] = engine._write_pattern(&pattern, final_path, "DST", false);
  EXPECT_TRUE(ok);
  EXPECT_EQ(message, "File written successfully to out (1).dst");
  EXPECT_EQ(scratch.listing(),
            (std::vector<std::string>{"out (1).dst", "out.dst", "out.dst/keep"}));
  EXPECT_EQ(read_text_file(scratch.file("out (1).dst")), new_design());
}

// Eight threads share one engine and one pattern, all asking for out.dst with overwriting off.
TEST(WritePattern, ConcurrentWritersNeverShareAName) {
  constexpr int kWriters = 8;
  ScratchDirectory scratch;
  const ConversionEngine engine = engine_with_dst_writer(nullptr);
  const Pattern pattern = square_pattern();
  std::vector<std::string> messages(kWriters);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    writers.emplace_back([&, i] {
      // Each thread writes only its own slot of messages, so the vector needs no lock.
      messages[i] = engine._write_pattern(&pattern, scratch.file("out.dst"), "DST", false).second;
    });
  }
  for (std::thread& writer : writers) writer.join();
  // Sorting puts duplicates next to each other so std::unique can find them; each message names
  // its file, so eight distinct messages mean eight distinct names.
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(std::unique(messages.begin(), messages.end()), messages.end());
  const std::vector<std::string> listing = scratch.listing();
  // Exactly eight files: no thread replaced another's file, and no temporary file remains.
  ASSERT_EQ(listing.size(), static_cast<std::size_t>(kWriters));
  for (const std::string& name : listing)
    EXPECT_EQ(read_text_file(scratch.file(name)), new_design()) << name;
}

TEST(WritePattern, FormatsWithoutAWriterEntryUseTheFinalNamesFormat) {
  ScratchDirectory scratch;
  const Pattern pattern = square_pattern();

  // An unknown target written under a ".dst" name comes out as DST.
  const ConversionEngine fake_engine(fake_library());
  auto [ok, message] =
      fake_engine._write_pattern(&pattern, scratch.file("rose_xyz.dst"), "XYZ", false);
  EXPECT_TRUE(ok) << message;
  EXPECT_EQ(read_text_file(scratch.file("rose_xyz.dst")), new_design());

  // A readable-only format has no writer in the real library: a clear failure, nothing left.
  const ConversionEngine real_engine;
  std::tie(ok, message) =
      real_engine._write_pattern(&pattern, scratch.file("rose_bro.bro"), "BRO", false);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Error writing pattern to rose_bro.bro: BRO files cannot be written");
  std::tie(ok, message) =
      real_engine._write_pattern(&pattern, scratch.file("rose.xyz"), "XYZ", true);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message,
            "Error writing pattern to rose.xyz: no design format uses the extension '.xyz'");
  // Only the file from the fake engine exists; neither real-engine failure left anything.
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"rose_xyz.dst"});
}

}  // namespace
}  // namespace conversion
