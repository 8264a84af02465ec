/*
 * Tests the progress protocol: progress_percentage turns a count into a whole percentage,
 * progress_line wraps current, total, percentage and message in a PROGRESS: prefixed JSON line,
 * and send_progress_to_electron prints one such line for each call.
 */
#include "cli/progress_writer.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(ProgressPercentage, DividesFirstThenTruncatesWithoutClamping) {
  struct Case {
    long long current, total, percentage;
  };
  // For 29 of 100, the quotient 29/100 as a double is just under 0.29, so times 100 gives 28.999…
  // and truncates to 28. Multiplying first would give 29. -1 of 3 truncates toward zero to -33.
  const Case cases[] = {
      {0, 0, 0},     {5, 0, 0},     {1, -3, 0},  // no positive total: 0
      {1, 3, 33},    {2, 3, 66},    {6, 6, 100},  {29, 100, 28},
      {57, 100, 56}, {58, 100, 57}, {29, 50, 57},  // the division shows
      {7, 3, 233},   {-1, 3, -33},                 // beyond the range, unclamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.total));
    EXPECT_EQ(progress_percentage(c.current, c.total), c.percentage);
  }
}

TEST(ProgressLine, IsPrefixedJsonWithMembersInOrder) {
  EXPECT_EQ(
      progress_line(2, 6, "Converting rose.pes -> DST"),
      R"(PROGRESS:{"current": 2, "total": 6, "percentage": 33, "message": "Converting rose.pes -> DST"})");
  EXPECT_EQ(
      progress_line(0, 1, "caf\xC3\xA9\nline"),
      R"(PROGRESS:{"current": 0, "total": 1, "percentage": 0, "message": "caf\u00e9\nline"})");
}

TEST(SendProgressToElectron, WritesOneFlushedLinePerCallThroughTheCallbackType) {
  // Assigning to conversion::ProgressCallback checks that the signature fits. The values pass
  // through unchecked, so 3 of 2 prints 150.
  const conversion::ProgressCallback callback = send_progress_to_electron;
  testing::internal::CaptureStdout();
  callback(0, 0, "Batch processing complete.");
  callback(3, 2, "over");
  EXPECT_EQ(
      testing::internal::GetCapturedStdout(),
      "PROGRESS:{\"current\": 0, \"total\": 0, \"percentage\": 0, \"message\": \"Batch processing "
      "complete.\"}\n"
      "PROGRESS:{\"current\": 3, \"total\": 2, \"percentage\": 150, \"message\": \"over\"}\n");
}

}  // namespace
}  // namespace cli
