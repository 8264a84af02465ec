/*
 * Checks that files and directories recorded as owned are removed when the process is ended by
 * SIGTERM, SIGINT or SIGHUP, but only while they are still what was made. Each signal test forks a
 * child that installs the handler, makes its files, changes them and raises the signal. The parent
 * then checks that the child died by that signal and lists what remains. The other tests call
 * create, create_unique, remove_if_unchanged, remove_if_empty and forget directly to show their
 * error numbers and results.
 */
#include "platform/files/owned_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/scratch_directory.h"
#include "tests/text_files.h"

namespace files {
namespace {

namespace fs = std::filesystem;

using test_files::write_text;

// What a child process does to its files before it is ended by the signal.
using Meddling = std::function<void(const ScratchDirectory&)>;

struct SignalCase {
  const char* name;
  int signal;
  Meddling meddle;                   // after the files are made, before the signal
  std::vector<std::string> remains;  // names left in the scratch directory
};

// In a child: installs the handler, makes "placeholder" (empty) and "temporary" (written to) as
// owned files, meddles, and raises the signal. Returns how the child ended.
int end_child_by_signal(const ScratchDirectory& scratch, const SignalCase& c) {
  // The handler and its records exist only in the child, so the raised signal never ends the test
  // runner.
  const pid_t child = ::fork();
  if (child == 0) {
    remove_owned_files_on_termination_signals();
    OwnedFile placeholder;
    OwnedFile temporary;
    // Exit code 2 marks a failed creation; the parent's WIFSIGNALED check then fails and prints
    // that status.
    if (placeholder.create(scratch.file("placeholder"), OwnedFile::Kind::kPlaceholder) != 0 ||
        temporary.create(scratch.file("temporary"), OwnedFile::Kind::kTemporary) != 0) {
      ::_exit(2);
    }
    // The temporary file is written so the cases show that content does not keep a temporary file,
    // while the placeholder stays empty as made.
    write_text(scratch.file("temporary"), "half a design");
    if (c.meddle) c.meddle(scratch);
    ::raise(c.signal);
    ::_exit(3);  // only when the signal did not end the process
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(OwnedFiles, ATerminationSignalRemovesTheFilesStillAsTheyWereMade) {
  const std::vector<SignalCase> cases = {
      {"SIGTERM", SIGTERM, nullptr, {}},
      {"SIGINT", SIGINT, nullptr, {}},
      {"SIGHUP", SIGHUP, nullptr, {}},
      {"someone else's empty file in the placeholder's place",
       SIGTERM,
       [](const ScratchDirectory& s) {
         fs::remove(s.file("placeholder"));
         write_text(s.file("placeholder"), "");
       },
       {"placeholder"}},
      {"the placeholder was written to",
       SIGTERM,
       [](const ScratchDirectory& s) { write_text(s.file("placeholder"), "an output"); },
       {"placeholder"}},
      {"another file renamed over the temporary file",
       SIGINT,
       [](const ScratchDirectory& s) {
         write_text(s.file("other"), "x");
         fs::rename(s.file("other"), s.file("temporary"));
       },
       {"temporary"}},
      {"files that were never recorded stay",
       SIGHUP,
       [](const ScratchDirectory& s) { write_text(s.file("unrelated"), ""); },
       {"unrelated"}},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const int status = end_child_by_signal(scratch, c);
    // An exit instead of a signal means setup failed (2) or the signal did not end the child (3).
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    // The handler must end the child with the very signal it received.
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(scratch.listing(), c.remains);
  }
}

TEST(OwnedFiles, ASignalTheProcessWasStartedToIgnoreStaysIgnored) {
  ScratchDirectory scratch;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    remove_owned_files_on_termination_signals();
    OwnedFile placeholder;
    if (placeholder.create(scratch.file("placeholder"), OwnedFile::Kind::kPlaceholder) != 0) {
      ::_exit(2);
    }
    ::raise(SIGHUP);
    // raise returned because SIGHUP stays ignored; forget gives up the placeholder, so it is still
    // there when the child exits with 0.
    placeholder.forget();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"placeholder"});
}

TEST(OwnedFiles, CreationIsExclusiveAndRemovalLeavesWhatIsNoLongerTheFileMade) {
  ScratchDirectory scratch;
  write_text(scratch.file("taken"), "x");
  OwnedFile file;
  // create reports failures as errno values. An existing name gives EEXIST and leaves nothing
  // recorded as made.
  EXPECT_EQ(file.create(scratch.file("taken"), OwnedFile::Kind::kPlaceholder), EEXIST);
  EXPECT_FALSE(file.made());
  EXPECT_EQ(file.create(scratch.file("missing/name"), OwnedFile::Kind::kPlaceholder), ENOENT);
  // An embedded NUL gives EINVAL, and a 256-character name component gives ENAMETOOLONG.
  EXPECT_EQ(file.create(std::string("nul\0name", 8), OwnedFile::Kind::kPlaceholder), EINVAL);
  EXPECT_EQ(file.create(scratch.file(std::string(256, 'n')), OwnedFile::Kind::kTemporary),
            ENAMETOOLONG);

  ASSERT_EQ(file.create(scratch.file("placeholder"), OwnedFile::Kind::kPlaceholder), 0);
  write_text(scratch.file("placeholder"), "now an output");
  // The placeholder now holds content, so it is not the empty file made and stays. Either way it
  // is no longer recorded as made.
  EXPECT_FALSE(file.remove_if_unchanged());
  EXPECT_FALSE(file.made());

  ASSERT_EQ(file.create(scratch.file("temporary"), OwnedFile::Kind::kTemporary), 0);
  write_text(scratch.file("temporary"), "written");
  // Moving hands the record over: the moved-from object holds none, and the new owner still
  // removes the written temporary file.
  OwnedFile moved = std::move(file);
  EXPECT_FALSE(file.made());
  EXPECT_TRUE(moved.remove_if_unchanged());
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"placeholder", "taken"}));
}

// A directory of temporary files goes with every file in it; a directory that is no longer the
// one made stays, as do files outside it.
TEST(OwnedDirectories, ATerminationSignalRemovesTheDirectoryWithItsFiles) {
  struct Case {
    const char* name;
    int signal;
    bool replaced;  // the directory was moved away and another one made under its name
    std::vector<std::string> remains;
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, false, {"outside"}},
      {"SIGINT", SIGINT, false, {"outside"}},
      {"SIGHUP", SIGHUP, false, {"outside"}},
      {"another directory in its place",
       SIGTERM,
       true,
       {"moved", "moved/0.pdf", "outside", "work", "work/theirs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    write_text(scratch.file("outside"), "not the directory's");
    const pid_t child = ::fork();
    if (child == 0) {
      remove_owned_files_on_termination_signals();
      OwnedDirectory directory;
      if (directory.create_unique(scratch.file("work-XXXXXX")) != 0) ::_exit(2);
      // 300 pages give the handler a directory full of files to delete; the replaced case needs
      // only one.
      const int pages = c.replaced ? 1 : 300;
      for (int page = 0; page < pages; ++page) {
        write_text(directory.path() + "/" + std::to_string(page) + ".pdf", "a page");
      }
      if (c.replaced) {
        fs::rename(directory.path(), scratch.file("moved"));
        // The new directory has the old path but is a different directory. The handler must leave
        // it and its file, as well as the moved one.
        fs::create_directory(directory.path());
        write_text(directory.path() + "/theirs", "x");
      }
      ::raise(c.signal);
      ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    std::vector<std::string> remains;
    for (std::string name : scratch.listing()) {
      // "work-" plus its six unique characters is 11 characters, so "work-a1b2c3/theirs" becomes
      // "work/theirs".
      if (name.starts_with("work-")) name = "work" + name.substr(11);  // the unique part varies
      remains.push_back(name);
    }
    EXPECT_EQ(remains, c.remains);
  }
}

TEST(OwnedDirectories, AreNewAndGoOnlyWhenEmpty) {
  ScratchDirectory scratch;
  OwnedDirectory first;
  OwnedDirectory second;
  ASSERT_EQ(first.create_unique(scratch.file("work-XXXXXX")), 0);
  ASSERT_EQ(second.create_unique(scratch.file("work-XXXXXX")), 0);
  EXPECT_NE(first.path(), second.path());
  // A missing parent directory gives ENOENT.
  EXPECT_EQ(OwnedDirectory().create_unique(scratch.file("missing/work-XXXXXX")), ENOENT);
  write_text(first.path() + "/page", "x");
  // The page inside keeps the directory from being removed.
  EXPECT_FALSE(first.remove_if_empty());
  EXPECT_TRUE(fs::exists(first.path()));
  fs::remove(first.path() + "/page");
  // The path is kept so it can be checked after the directory is removed.
  const std::string path = first.path();
  EXPECT_TRUE(first.remove_if_empty());
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace files
