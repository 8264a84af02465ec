// The Toyota, CSD, DAT, DSB, EXY, TAP, STC, INB and MIT samples are detected by their extension
// and read by the library's generic reader, as a batch reads them.
#include <gtest/gtest.h>

#include <string>

#include "conversion/format_detector.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"

namespace {

TEST(ReadOnlyDetectionA, SamplesAreDetectedAndReadByTheirExtension) {
  const conversion::FormatDetector detector;
  for (const char* format : {"10O", "CSD", "DAT", "DSB", "EXY", "TAP", "STC", "INB", "MIT"}) {
    for (const auto& path : embroidery::testing::sample_paths(format)) {
      SCOPED_TRACE(path.string());
      EXPECT_EQ(detector.detect_format(path.string()), std::optional<std::string>(format));
      const embroidery::Pattern pattern = embroidery::read_any(path.string());
      EXPECT_EQ(pattern.metadata.at("format"), format);
    }
  }
}

}  // namespace
