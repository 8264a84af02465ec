// Large buffers: from 2 MB on, 2 MB-aligned and advised to take huge pages, as the kernel's own
// account of the mapping shows; below that, ordinary memory. Either way a buffer holds what is
// put in it across every growth, and a reservation for far more than is written makes only
// what is written resident, plus at most the prefault bound.

#include "platform/embroidery/large_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/embroidery/pattern.h"

namespace embroidery {
namespace {

constexpr std::uintptr_t kTwoMegabytes = std::uintptr_t{1} << 21;

// The kernel's account (/proc/self/smaps) of the mapping that holds `address`: its "key:" line.
std::string mapping_line(const void* address, const std::string& key) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream range(line);
    if (range >> std::hex >> start >> dash >> end && dash == '-' &&
        line.find(':') > line.find(' ')) {
      inside = start <= at && at < end;
    } else if (inside && line.starts_with(key)) {
      return line;
    }
  }
  return {};
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key >> value) {
    if (key == "VmRSS:") return value;
    status.ignore(64, '\n');
  }
  return -1;
}

TEST(LargeBuffer, BuffersFromTwoMegabytesAreAlignedAndAdvisedForHugePages) {
  const struct {
    std::size_t stitches;
    bool huge;
  } cases[] = {{1'000, false}, {80'000, false}, {100'000, true}, {1'000'000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stitches);
    StitchList stitches;
    stitches.reserve(c.stitches);
    ASSERT_EQ(c.stitches * sizeof(Stitch) >= kTwoMegabytes, c.huge);
    const auto address = reinterpret_cast<std::uintptr_t>(stitches.data());
    EXPECT_EQ(address % alignof(std::max_align_t), 0u);
    if (!c.huge) continue;
    EXPECT_EQ(address % kTwoMegabytes, 0u);
    const std::string flags = mapping_line(stitches.data(), "VmFlags:");
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  }
}

TEST(LargeBuffer, ABufferKeepsItsStitchesAcrossEveryGrowthAndCopy) {
  StitchList stitches;
  constexpr std::size_t kStitches = 300'000;  // grows through the 2 MB threshold
  for (std::size_t i = 0; i < kStitches; ++i)
    stitches.push_back({static_cast<double>(i), -static_cast<double>(i), static_cast<int>(i % 7)});
  const StitchList copy = stitches;
  ASSERT_EQ(copy.size(), kStitches);
  for (std::size_t i = 0; i < kStitches; i += 997) {
    EXPECT_EQ(copy[i].x, static_cast<double>(i));
    EXPECT_EQ(copy[i].command, static_cast<int>(i % 7));
  }
  StitchList shrunk = copy;
  shrunk.resize(10);
  shrunk.shrink_to_fit();
  EXPECT_EQ(shrunk.back().x, 9.0);
}

// A reader reserves for the most stitches its file could hold; a file that ends early must not
// make all of that resident.
TEST(LargeBuffer, AReservationFarBeyondWhatIsWrittenStaysLargelyUnresident) {
  constexpr std::size_t kClaimed = 20'000'000;  // 480 MB
  constexpr std::size_t kWritten = 50'000;
  const long before = resident_kib();
  StitchList stitches;
  reserve_large(stitches, kClaimed, kClaimed);
  for (std::size_t i = 0; i < kWritten; ++i) stitches.push_back({1, 2, STITCH});
  const long grown = resident_kib() - before;
  // The prefault bound, 16 MiB, and a huge page of slack.
  EXPECT_LT(grown, (16 + 2) * 1024) << grown << " KiB";
}

}  // namespace
}  // namespace embroidery
