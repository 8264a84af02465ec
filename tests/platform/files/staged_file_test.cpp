// Staged files: complete under their final name or not there at all, under a temporary name of
// their own meanwhile, and never over a file that is not their own unless replacing.

#include "platform/files/staged_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "tests/scratch_directory.h"
#include "tests/text_files.h"

namespace files {
namespace {

namespace fs = std::filesystem;

using test_files::read_text;
using test_files::write_text;

// Stages `text` for `wanted`; `meanwhile` runs after the temporary file is written, before the
// file is published. Answers the published name.
std::string stage(const std::string& wanted, StagedFile::Options options, const std::string& text,
                  const std::function<void()>& meanwhile = {}) {
  StagedFile file(wanted, options);
  EXPECT_TRUE(file.choose_final_name());
  write_text(file.create_temporary(), text);
  if (meanwhile) meanwhile();
  return file.publish();
}

TEST(StagedFile, ReplacingPutsTheNewFileInPlaceInOneStep) {
  ScratchDirectory scratch;
  write_text(scratch.file("all.pdf"), "old");
  EXPECT_EQ(stage(scratch.file("all.pdf"), {.replace_existing = true}, "new"),
            scratch.file("all.pdf"));
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"all.pdf"});
  EXPECT_EQ(read_text(scratch.file("all.pdf")), "new");
}

// Another writer's file that takes the name while this one is written is kept; this file takes
// the next free number, whether its name was held by a placeholder or not.
TEST(StagedFile, WithoutReplacingAFileThatAppearedMeanwhileIsKept) {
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
}

TEST(StagedFile, APlaceholderHoldsTheNameUntilTheFileIsPublished) {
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
}

// Two writers of one name never share a temporary file: each is new and its writer's own.
TEST(StagedFile, EachWriterHasATemporaryFileOfItsOwn) {
  ScratchDirectory scratch;
  StagedFile first(scratch.file("all.pdf"), {.replace_existing = true});
  StagedFile second(scratch.file("all.pdf"), {.replace_existing = true});
  ASSERT_TRUE(first.choose_final_name());
  ASSERT_TRUE(second.choose_final_name());
  const std::string first_temporary = first.create_temporary();
  const std::string second_temporary = second.create_temporary();
  EXPECT_NE(first_temporary, second_temporary);
  EXPECT_EQ(fs::path(first_temporary).parent_path(), scratch.path());
  write_text(first_temporary, "first");
  write_text(second_temporary, "second");
  EXPECT_EQ(first.publish(), scratch.file("all.pdf"));
  EXPECT_EQ(read_text(scratch.file("all.pdf")), "first");
  EXPECT_EQ(second.publish(), scratch.file("all.pdf"));
  EXPECT_EQ(read_text(scratch.file("all.pdf")), "second");
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"all.pdf"});
}

TEST(StagedFile, WhatIsNotPublishedGoes) {
  ScratchDirectory scratch;
  {
    StagedFile file(scratch.file("out.dst"), {.reserve_name = true});
    ASSERT_TRUE(file.choose_final_name());
    write_text(file.create_temporary(), "half");
  }
  EXPECT_TRUE(scratch.listing().empty());
}

TEST(StagedFile, ANameLongerThanItsFolderAllowsIsRefusedBeforeAnythingIsWritten) {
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
}

TEST(StagedFile, AFailedPublishNamesTheCauseAndLeavesTheFinalNameAlone) {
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
}

}  // namespace
}  // namespace files
