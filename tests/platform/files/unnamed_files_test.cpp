// Unnamed files: reachable through their descriptor's path while open, named once linked, and
// gone with their last descriptor.

#include "platform/files/unnamed_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/scratch_directory.h"

namespace files {
namespace {

// Only the exact descriptor path of the open writable unnamed file maps back to its number. A
// read-only directory descriptor, a closed number, a missing number, trailing text, a sign, a
// trailing slash, the `/proc/<pid>` form and a plain file named by the number all give nullopt.
TEST(UnnamedFiles, OnlyTheNameOfAnOpenWritableDescriptorNamesOne) {
  ScratchDirectory scratch;
  const int writable = open_unnamed_file(scratch.path().string());
  ASSERT_GE(writable, 0) << "no unnamed files here";
  const int read_only = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(read_only, 0);
  // `dup` yields a fresh descriptor number that is closed at once, so its path names a descriptor
  // that is no longer open.
  const int closed = ::dup(read_only);
  ::close(closed);
  // The decimal text of the writable descriptor is used to build near misses such as
  // "/proc/self/fd/5x" or "/proc/self/fd/-5", which must not match.
  const std::string number = std::to_string(writable);
  const struct {
    std::string path;
    std::optional<int> named;
  } cases[] = {
      {descriptor_path(writable), writable},
      {descriptor_path(read_only), std::nullopt},
      {descriptor_path(closed), std::nullopt},
      {"/proc/self/fd/", std::nullopt},
      {"/proc/self/fd/" + number + "x", std::nullopt},
      {"/proc/self/fd/-" + number, std::nullopt},
      {"/proc/self/fd/" + number + "/", std::nullopt},
      {"/proc/" + std::to_string(::getpid()) + "/fd/" + number, std::nullopt},
      {scratch.file(number), std::nullopt},
  };
  for (const auto& c : cases) {
    // All cases share one EXPECT, so the trace prints which path failed.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(writable_descriptor_named_by(c.path), c.named);
  }
  ::close(writable);
  ::close(read_only);
}

TEST(UnnamedFiles, AFileIsSeenOnlyOnceLinkedAndNeverOverAnotherName) {
  ScratchDirectory scratch;
  scratch.write_file("taken.dst", "theirs");
  const int descriptor = open_unnamed_file(scratch.path().string());
  ASSERT_GE(descriptor, 0) << "no unnamed files here";
  ASSERT_EQ(::write(descriptor, "ours", 4), 4);
  // Before it is linked, the written file does not show up in the directory listing.
  EXPECT_EQ(scratch.listing(), std::vector<std::string>{"taken.dst"});
  // Linking onto a name that already exists returns EEXIST, and the listing afterwards still holds
  // only the two names.
  EXPECT_EQ(link_unnamed_file(descriptor, scratch.file("taken.dst")), EEXIST);
  EXPECT_EQ(link_unnamed_file(descriptor, scratch.file("ours.dst")), 0);
  ::close(descriptor);
  EXPECT_EQ(scratch.listing(), (std::vector<std::string>{"ours.dst", "taken.dst"}));

  // One never linked goes with its descriptor.
  ::close(open_unnamed_file(scratch.path().string()));
  // Closing a file that was never linked leaves no third name behind.
  EXPECT_EQ(scratch.listing().size(), 2u);
  // A directory that does not exist gives a negative result instead of a descriptor.
  EXPECT_LT(open_unnamed_file(scratch.file("missing")), 0);
}

}  // namespace
}  // namespace files
