// Writing to a file is writing to memory, in pieces: every writer's file holds the bytes it
// gives in memory, the text formats' too, which go out in chunks, and a file system that refuses
// the bytes fails the write with its reason.
#include "platform/embroidery/byte_sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "platform/files/unnamed_files.h"
#include "tests/scratch_directory.h"

namespace embroidery {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Enough stitches that the text formats run to several chunks.
Pattern large_design() {
  constexpr int kStitches = 120'000;
  Pattern pattern;
  pattern.metadata["name"] = "large";
  pattern.threadlist = {PatternThread{0x112233}, PatternThread{0xAA5500}};
  for (int index = 0; index < kStitches; ++index) {
    if (index == kStitches / 2) pattern.add(0, 0, COLOR_CHANGE);
    pattern.add(600 * std::sin(index / 700.0) + (index % 2) * 30, 600 * std::cos(index / 900.0));
  }
  pattern.end();
  return pattern;
}

// JEF's header holds the time of writing.
Bytes without_jef_date(const std::string& format, Bytes bytes) {
  constexpr std::size_t kDateStart = 8;
  constexpr std::size_t kDateEnd = 22;
  if (format == "JEF" && bytes.size() > kDateEnd)
    bytes.erase(bytes.begin() + kDateStart, bytes.begin() + kDateEnd);
  return bytes;
}

TEST(ByteSink, EveryWriterWritesToAFileWhatItWritesInMemory) {
  const Pattern design = large_design();
  ScratchDirectory scratch;
  for (const FormatCodec& codec : format_codecs()) {
    if (codec.write == nullptr) continue;
    const std::string format(codec.name);
    SCOPED_TRACE(format);
    const std::string path = scratch.file("design" + std::string(codec.extensions.front()));
    write_as(format, design, path);
    const Bytes in_memory = write_bytes_as(format, design);
    EXPECT_EQ(without_jef_date(format, read_file_bytes(path)), without_jef_date(format, in_memory));
  }
}

// An unnamed file is reached by its descriptor's path; the writer goes through that descriptor
// (its offset moves on) and leaves it open for its owner, who links the file into place.
TEST(ByteSink, AFileWithoutANameIsWrittenThroughTheDescriptorItIsOpenAs) {
  const Pattern design = large_design();
  ScratchDirectory scratch;
  for (const char* format : {"DST", "GCODE"}) {
    SCOPED_TRACE(format);
    const int descriptor = files::open_unnamed_file(scratch.path().string());
    ASSERT_GE(descriptor, 0) << "no unnamed files here";
    write_as(format, design, files::descriptor_path(descriptor));
    const Bytes in_memory = write_bytes_as(format, design);
    EXPECT_EQ(::lseek(descriptor, 0, SEEK_CUR), static_cast<off_t>(in_memory.size()));
    const std::string path = scratch.file(std::string("design.") + format);
    ASSERT_EQ(files::link_unnamed_file(descriptor, path), 0);
    EXPECT_EQ(::close(descriptor), 0);
    EXPECT_EQ(read_file_bytes(path), in_memory);
  }
}

TEST(ByteSink, AFullDeviceFailsTheWriteWithItsReason) {
  const Pattern design = large_design();
  for (const char* format : {"GCODE", "SVG", "DST"}) {
    SCOPED_TRACE(format);
    try {
      write_as(format, design, "/dev/full");
      ADD_FAILURE() << "the write succeeded";
    } catch (const DesignWriteError& failure) {
      EXPECT_EQ(std::string(failure.what()), "cannot write the file: No space left on device");
    }
  }
}

TEST(ByteSink, MemoryTakesOverAWholeBufferAndAppendsPieces) {
  MemorySink sink;
  sink.write_all(Bytes{1, 2, 3});
  const Bytes piece = {4, 5};
  sink.write(piece);
  sink.write_all(Bytes{6});
  EXPECT_EQ(sink.take(), (Bytes{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace embroidery
