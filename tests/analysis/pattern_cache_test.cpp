/*
 * Tests a cache that maps a path string to a shared design read through a reader it is given,
 * reading again when the file on disk differs and otherwise handing every caller the same object.
 * CountingReader stands in for the real reader: it counts its calls and builds one stitch per byte
 * of the file. A test can then tell from the call count whether the cache read again, and from the
 * stitch count which contents it saw. touch pushes a file's write time forward. Each test makes
 * its own scratch directory, reader and cache.
 */
#include "analysis/pattern_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/embroidery/format_table.h"
#include "tests/scratch_directory.h"

namespace {

using analysis::PatternCache;
using analysis::SharedPattern;

// A reader that counts its calls and gives a design of one stitch per byte of the file.
struct CountingReader {
  // Atomic because the eight-thread test calls the reader from several threads at once.
  std::atomic<int> calls{0};
  // When set, the reader returns null, so a test can check that an empty result is not stored.
  bool give_nothing = false;

  // The lambda captures this, so the CountingReader must outlive the cache holding the reader;
  // every test declares it before the cache.
  analysis::CachedPatternReader reader() {
    return [this](const std::string& path) -> SharedPattern {
      ++calls;
      if (give_nothing) return nullptr;
      // The cache test for missing files expects this exception to reach the caller of get.
      if (!std::filesystem::exists(path))
        throw embroidery::DesignReadError("file not found: " + path);
      auto pattern = std::make_shared<embroidery::Pattern>();
      // One stitch per byte: "abc" gives 3 stitches and "abcdef" gives 6.
      pattern->stitches.resize(std::filesystem::file_size(path));
      return pattern;
    };
  }
};

void touch(const std::string& path, int seconds_later) {
  // Adds the offset to the file's own last write time, not to the clock: touch(path, 5) sets it 5
  // s past its previous value.
  const auto when = std::filesystem::last_write_time(path) + std::chrono::seconds(seconds_later);
  std::filesystem::last_write_time(path, when);
}

TEST(PatternCache, UnchangedFileIsReadOnceAndSharedByEveryRequest) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("rose.dst", "abc").string();
  CountingReader counting;
  PatternCache cache(counting.reader());
  const SharedPattern first = cache.get(path);
  const SharedPattern second = cache.get(path);
  EXPECT_EQ(first, second);
  // One reader call for two requests shows that the second request was served from the entry.
  EXPECT_EQ(counting.calls, 1);
}

TEST(PatternCache, ChangedFileIsReadAgainAndReplacesItsEntry) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("rose.dst", "abc").string();
  CountingReader counting;
  PatternCache cache(counting.reader());
  const SharedPattern before = cache.get(path);
  scratch.write_file("rose.dst", "abcdef");
  // Moving the time 5 s on makes the stored time differ from the one seen at the first read.
  touch(path, 5);
  const SharedPattern after = cache.get(path);
  EXPECT_EQ(counting.calls, 2);
  EXPECT_EQ(after->stitches.size(), 6u);
  // Still one entry: the new read replaced the old one for the same path.
  EXPECT_EQ(cache.size(), 1u);
}

// Another file moved under the name keeps neither the old inode nor, as a rule, anything else:
// a time and size that happen to agree do not make it the file that was read.
TEST(PatternCache, ReplacedFileIsReadAgainEvenWithTheSameTimeAndSize) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("rose.dst", "abc").string();
  CountingReader counting;
  PatternCache cache(counting.reader());
  const SharedPattern before = cache.get(path);
  const std::filesystem::path other = scratch.write_file("other.dst", "xyz");
  // Both files hold 3 bytes and now share a write time, so only the file's identity tells them
  // apart.
  std::filesystem::last_write_time(other, std::filesystem::last_write_time(path));
  std::filesystem::rename(other, path);
  const SharedPattern after = cache.get(path);
  EXPECT_EQ(counting.calls, 2);
  EXPECT_NE(before, after);
}

TEST(PatternCache, PathsAreKeysAsPassed) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("rose.dst", "abc").string();
  CountingReader counting;
  PatternCache cache(counting.reader());
  cache.get(path);
  // Names the same file through "/./", yet as a different string it gets its own read and entry.
  cache.get(scratch.path().string() + "/./rose.dst");
  EXPECT_EQ(counting.calls, 2);
  EXPECT_EQ(cache.size(), 2u);
}

TEST(PatternCache, MissingFileDropsTheStaleEntryAndPassesTheReadersFailure) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("rose.dst", "abc").string();
  CountingReader counting;
  PatternCache cache(counting.reader());
  cache.get(path);
  std::filesystem::remove(path);
  EXPECT_THROW(cache.get(path), embroidery::DesignReadError);
  // The failed read also removed the entry left from the earlier successful read.
  EXPECT_EQ(cache.size(), 0u);
}

TEST(PatternCache, NoDesignIsNotKept) {
  ScratchDirectory scratch;
  const std::string path = scratch.write_file("rose.dst", "abc").string();
  CountingReader counting;
  counting.give_nothing = true;
  PatternCache cache(counting.reader());
  EXPECT_EQ(cache.get(path), nullptr);
  EXPECT_EQ(cache.get(path), nullptr);
  // Nothing was stored after the first null, so the second request calls the reader again.
  EXPECT_EQ(counting.calls, 2);
  EXPECT_EQ(cache.size(), 0u);
}

// Eight threads ask for a few designs at once while one of them keeps changing on disk: every
// answer is a whole design of the file's size at some moment, and the map stays one entry a path.
TEST(PatternCache, ServesEightThreadsAtOnce) {
  ScratchDirectory scratch;
  std::vector<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    paths.push_back(
        scratch.write_file("d" + std::to_string(i) + ".dst", std::string(10 + i, 'x')).string());
  }
  CountingReader counting;
  PatternCache cache(counting.reader());
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        // Each thread walks the four paths with its own offset t, so different threads hit
        // different paths in the same round.
        const std::size_t which = static_cast<std::size_t>(round + t) % paths.size();
        // Only thread 0 touches d3, at rounds 3, 23, 43 and so on, which are 10 rounds. Its size
        // stays 13 bytes, so every answer must still have 13 stitches.
        if (t == 0 && which == 3 && round % 20 == 3) touch(paths[3], round);
        try {
          const SharedPattern pattern = cache.get(paths[which]);
          if (!pattern || pattern->stitches.size() != 10 + which) ++wrong;
        } catch (const std::exception&) {
          ++wrong;  // a file is never missing here
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(cache.size(), paths.size());
  // 8 threads times 200 rounds make 1600 requests; fewer reads than that shows entries are shared.
  EXPECT_LT(counting.calls, 8 * 200);
}

TEST(PatternCache, DefaultReaderReadsDesignsByExtension) {
  ScratchDirectory scratch;
  embroidery::Pattern square;
  for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}}) square.add(x, y);
  square.end();
  const std::string path = scratch.file("square.exp");
  embroidery::write_as("EXP", square, path);
  // A default-constructed cache uses its own reader, which picks the design format by extension.
  PatternCache cache;
  const SharedPattern pattern = cache.get(path);
  ASSERT_NE(pattern, nullptr);
  EXPECT_EQ(cache.get(path), pattern);
  // A missing file gives DesignReadError from the default reader as well.
  EXPECT_THROW(cache.get(scratch.file("missing.exp")), embroidery::DesignReadError);
}

}  // namespace
