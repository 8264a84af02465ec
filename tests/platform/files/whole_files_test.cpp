// Reading a whole file only when it is a regular one of bounded size, and writing with every
// write checked.

#include "platform/files/whole_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/scratch_directory.h"

namespace files {
namespace {

using Reason = FileReadError::Reason;

std::optional<Reason> refusal(const std::string& path, std::size_t largest,
                              const FirstBytesCheck& check = {}) {
  try {
    read_regular_file(path, largest, check);
    return std::nullopt;
  } catch (const FileReadError& error) {
    return error.reason();
  }
}

// Pipes, devices and directories are refused before a byte is read, so neither an endless
// device nor a pipe without a writer holds the reader up.
TEST(ReadRegularFile, RefusesWhatIsNoRegularFileOrTooLarge) {
  ScratchDirectory scratch;
  const std::string fifo = scratch.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = scratch.file("sparse");
  std::filesystem::resize_file(scratch.write_file("sparse", "x"), 1 << 20);
  EXPECT_EQ(refusal(fifo, 100), Reason::kNotRegular);
  EXPECT_EQ(refusal("/dev/zero", 100), Reason::kNotRegular);
  EXPECT_EQ(refusal(scratch.path().string(), 100), Reason::kNotRegular);
  EXPECT_EQ(refusal(scratch.file("absent"), 100), Reason::kMissing);
  EXPECT_EQ(refusal(sparse, (1 << 20) - 1), Reason::kTooLarge);
  EXPECT_EQ(read_regular_file(sparse, 1 << 20).size(), std::size_t{1} << 20);
}

TEST(ReadRegularFile, TheFirstBytesAreCheckedBeforeTheRestIsRead) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("big", "GIF89a").string();
  std::filesystem::resize_file(path, 10 << 20);
  std::size_t seen = 0;
  EXPECT_THROW(read_regular_file(path, 20 << 20,
                                 [&](std::span<const std::uint8_t> first) {
                                   seen = first.size();
                                   throw std::runtime_error("not a picture");
                                 }),
               std::runtime_error);
  EXPECT_EQ(seen, kFirstBytes);
  const std::string small = scratch.write_file("small", "abc").string();
  EXPECT_EQ(read_regular_file(small, 3, [&](auto first) { seen = first.size(); }).size(), 3u);
  EXPECT_EQ(seen, 3u);
}

// A write that cannot store its bytes (here: past the file-size limit of a child process) is
// reported with its cause, never taken as done.
TEST(WriteAll, AFailedWriteIsReportedWithItsCause) {
  ScratchDirectory scratch;
  const std::string path = scratch.file("out");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string bytes(10000, 'x');
    ::_exit(write_all(descriptor, bytes.data(), bytes.size()) == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace files
