/*
 * Checks that file_identity tells whether a path still names the same file as before. An untouched
 * file must give an equal identity, while any change gives an unequal one: a new time, a new size,
 * or another file of the same size and time put under the name. A missing file and a path holding
 * a NUL give no identity.
 */
#include "platform/files/file_identity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "tests/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

TEST(FileIdentity, EveryKindOfChangeMakesAnotherFile) {
  struct Case {
    const char* change;
    std::function<void(ScratchDirectory&, const fs::path&)> make;
    bool same;
  };
  const Case cases[] = {
      {"nothing", [](ScratchDirectory&, const fs::path&) {}, true},
      {"touched",
       [](ScratchDirectory&, const fs::path& path) {
         fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
       },
       false},
      {"rewritten longer at the same time",
       [](ScratchDirectory& scratch, const fs::path& path) {
         const auto time = fs::last_write_time(path);
         scratch.write_file("design.dst", "abcdef");
         // With the time put back, only the size differs: 3 bytes before, 6 after.
         fs::last_write_time(path, time);
       },
       false},
      {"replaced by a file of the same size and time",
       [](ScratchDirectory& scratch, const fs::path& path) {
         const fs::path other = scratch.write_file("other.dst", "xyz");
         fs::last_write_time(other, fs::last_write_time(path));
         // The rename puts another 3-byte file with the same time under the name, so the identity
         // must tell files apart by more than size and time.
         fs::rename(other, path);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    ScratchDirectory scratch;
    const fs::path path = scratch.write_file("design.dst", "abc");
    const auto before = files::file_identity(path.string());
    ASSERT_TRUE(before.has_value());
    c.make(scratch, path);
    const auto after = files::file_identity(path.string());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*before == *after, c.same);
  }
}

TEST(FileIdentity, NoneForAMissingFileOrAPathHoldingNul) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("design.dst", "abc").string();
  EXPECT_FALSE(files::file_identity(scratch.file("missing.dst")).has_value());
  // The NUL would cut the path short at the system call, so it must give no identity rather than
  // that of the shorter path.
  EXPECT_FALSE(files::file_identity(path + std::string(1, '\0') + "tail").has_value());
}

}  // namespace
