// Staged files: complete under their final name or not there at all, unnamed or under a
// temporary name of their own meanwhile, and never over a file that is not their own unless
// replacing. Each behaviour holds both where the file system offers unnamed files and where it
// does not.

#include "platform/files/staged_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tests/scratch_directory.h"
#include "tests/text_files.h"
#include "tests/unnamed_files_refused.h"

namespace files {
namespace {

namespace fs = std::filesystem;

using test_files::read_text;
using test_files::write_text;

// Stages `text` for `wanted`; `meanwhile` runs after the file is written, before it is
// published. Answers the published name.
std::string stage(const std::string& wanted, StagedFile::Options options, const std::string& text,
                  const std::function<void()>& meanwhile = {}) {
  StagedFile file(wanted, options);
  EXPECT_TRUE(file.choose_final_name());
  write_text(file.create_temporary(), text);
  if (meanwhile) meanwhile();
  return file.publish();
}

enum class Way { kUnnamed, kTemporaryName };

// Runs each test once as the file system here allows (unnamed files), once as on a file system
// without them.
class StagedFileWays : public ::testing::TestWithParam<Way> {
 protected:
  bool unnamed() const { return GetParam() == Way::kUnnamed; }
  void run(const std::function<void()>& body) const {
    if (unnamed()) {
      body();
    } else {
      with_unnamed_files_refused(body);
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Ways, StagedFileWays,
                         ::testing::Values(Way::kUnnamed, Way::kTemporaryName),
                         [](const ::testing::TestParamInfo<Way>& info) {
                           return info.param == Way::kUnnamed ? "Unnamed" : "TemporaryName";
                         });

TEST_P(StagedFileWays, ReplacingPutsTheNewFileInPlaceInOneStep) {
  run([] {
    ScratchDirectory scratch;
    write_text(scratch.file("all.pdf"), "old");
    EXPECT_EQ(stage(scratch.file("all.pdf"), {.replace_existing = true}, "new",
                    [&] { EXPECT_EQ(read_text(scratch.file("all.pdf")), "old"); }),
              scratch.file("all.pdf"));
    EXPECT_EQ(scratch.listing(), std::vector<std::string>{"all.pdf"});
    EXPECT_EQ(read_text(scratch.file("all.pdf")), "new");
  });
}

// Another writer's file that takes the name while this one is written is kept; this file takes
// the next free number, whether its name was held by a placeholder or not.
TEST_P(StagedFileWays, WithoutReplacingAFileThatAppearedMeanwhileIsKept) {
  run([] {
    for (const bool reserve : {false, true}) {
      SCOPED_TRACE(reserve);
      ScratchDirectory scratch;
      write_text(scratch.file("all.pdf"), "earlier");
      const std::string published =
          stage(scratch.file("all.pdf"), {.reserve_name = reserve}, "ours", [&] {
            fs::remove(scratch.file("all (1).pdf"));  // the placeholder, when there is one
            write_text(scratch.file("all (1).pdf"), "theirs");
            write_text(scratch.file("all (2).pdf"), "theirs too");
          });
      EXPECT_EQ(published, scratch.file("all (3).pdf"));
      EXPECT_EQ(read_text(scratch.file("all.pdf")), "earlier");
      EXPECT_EQ(read_text(scratch.file("all (1).pdf")), "theirs");
      EXPECT_EQ(read_text(scratch.file("all (3).pdf")), "ours");
      EXPECT_EQ(scratch.listing().size(), 4u);
    }
  });
}

// Two writers of one name never share a file: each writes its own, and each ends under a name
// of its own.
TEST_P(StagedFileWays, EachWriterHasAFileOfItsOwn) {
  run([this] {
    ScratchDirectory scratch;
    StagedFile first(scratch.file("all.pdf"), {.replace_existing = true});
    StagedFile second(scratch.file("all.pdf"), {.replace_existing = true});
    ASSERT_TRUE(first.choose_final_name());
    ASSERT_TRUE(second.choose_final_name());
    const std::string first_temporary = first.create_temporary();
    const std::string second_temporary = second.create_temporary();
    EXPECT_NE(first_temporary, second_temporary);
    write_text(first_temporary, "first");
    write_text(second_temporary, "second");
    if (unnamed()) {
      EXPECT_TRUE(scratch.listing().empty()) << "an unnamed file shows before it is published";
    } else {
      EXPECT_EQ(fs::path(first_temporary).parent_path(), scratch.path());
    }
    EXPECT_EQ(first.publish(), scratch.file("all.pdf"));
    EXPECT_EQ(read_text(scratch.file("all.pdf")), "first");
    EXPECT_EQ(second.publish(), scratch.file("all.pdf"));
    EXPECT_EQ(read_text(scratch.file("all.pdf")), "second");
    EXPECT_EQ(scratch.listing(), std::vector<std::string>{"all.pdf"});

    StagedFile third(scratch.file("all.pdf"), {.reserve_name = true});
    StagedFile fourth(scratch.file("all.pdf"), {.reserve_name = true});
    ASSERT_TRUE(third.choose_final_name());
    ASSERT_TRUE(fourth.choose_final_name());
    write_text(third.create_temporary(), "third");
    write_text(fourth.create_temporary(), "fourth");
    // An unnamed file takes its name when it is published, a placeholder when it is chosen.
    EXPECT_EQ(fourth.publish(), scratch.file(unnamed() ? "all (1).pdf" : "all (2).pdf"));
    EXPECT_EQ(third.publish(), scratch.file(unnamed() ? "all (2).pdf" : "all (1).pdf"));
    EXPECT_EQ(read_text(scratch.file("all (1).pdf")), unnamed() ? "fourth" : "third");
  });
}

TEST_P(StagedFileWays, WhatIsNotPublishedGoes) {
  run([] {
    ScratchDirectory scratch;
    for (const bool replace : {false, true}) {
      StagedFile file(scratch.file("out.dst"), {.replace_existing = replace, .reserve_name = true});
      ASSERT_TRUE(file.choose_final_name());
      write_text(file.create_temporary(), "half");
    }
    EXPECT_TRUE(scratch.listing().empty());
  });
}

TEST_P(StagedFileWays, ANameLongerThanItsFolderAllowsIsRefusedBeforeAnythingIsWritten) {
  run([] {
    ScratchDirectory scratch;
    StagedFile file(scratch.file(std::string(300, 'n') + ".pdf"), {});
    ASSERT_TRUE(file.choose_final_name());
    try {
      file.create_temporary();
      ADD_FAILURE() << "no failure";
    } catch (const std::system_error& failure) {
      EXPECT_EQ(failure.code(), std::errc::filename_too_long);
    }
    EXPECT_TRUE(scratch.listing().empty());
  });
}

TEST_P(StagedFileWays, AFailedPublishNamesTheCauseAndLeavesTheFinalNameAlone) {
  run([] {
    ScratchDirectory scratch;
    fs::create_directories(scratch.file("all.pdf/inside"));
    StagedFile file(scratch.file("all.pdf"), {.replace_existing = true});
    ASSERT_TRUE(file.choose_final_name());
    write_text(file.create_temporary(), "new");
    try {
      file.publish();
      ADD_FAILURE() << "no failure";
    } catch (const std::system_error& failure) {
      EXPECT_EQ(failure.code(), std::errc::is_a_directory);
    }
    EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"all.pdf", "all.pdf/inside"}));
  });
}

// Where files are written under temporary names, the final name is held from the moment it is
// chosen.
TEST(StagedFile, APlaceholderHoldsTheNameUntilTheFileIsPublished) {
  with_unnamed_files_refused([] {
    ScratchDirectory scratch;
    StagedFile first(scratch.file("out.dst"), {.reserve_name = true});
    StagedFile second(scratch.file("out.dst"), {.reserve_name = true});
    ASSERT_TRUE(first.choose_final_name());
    ASSERT_TRUE(second.choose_final_name());
    EXPECT_EQ(first.final_path(), scratch.file("out.dst"));
    EXPECT_EQ(second.final_path(), scratch.file("out (1).dst"));
    EXPECT_EQ(fs::file_size(scratch.file("out.dst")), 0u);
    write_text(first.create_temporary(), "first");
    EXPECT_EQ(first.publish(), scratch.file("out.dst"));
    EXPECT_EQ(read_text(scratch.file("out.dst")), "first");
    second.discard();
    EXPECT_EQ(scratch.listing(), std::vector<std::string>{"out.dst"});
  });
}

}  // namespace
}  // namespace files
