/*
 * Tests ConversionEngine over fake design libraries: mapping JEF thread lists onto a palette, and
 * the status and message that convert_file returns together with what it leaves on disk. Each test
 * starts from fake_library, swaps in its own palette, readers or writers, builds an engine from
 * that library and converts inside a ScratchDirectory. ConvertFixture shares two vectors through
 * shared pointers with the library it builds, so a test can inspect, after a conversion, which
 * readers ran and which thread list the PES writer was given.
 */
#include "conversion/conversion_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/conversion/fake_library.h"

namespace conversion {
namespace {

using embroidery::Pattern;
using embroidery::PatternThread;
using testing::fake_library;
using testing::ScratchDirectory;
using testing::square_pattern;
using testing::write_fake_design;

// The empty entries at positions 0 and 3 carry no colour, so nearest-colour matches in the tests
// below land on Black, Red, Green or Blue.
std::vector<PatternThread> small_jef_palette() {
  return {
      {},
      {0x000000, "Black", "2"},
      {0xFF0000, "Red", "5"},
      {},
      {0x00FF00, "Green", "7"},
      {0x0000FF, "Blue", "5"},  // the same number again: the later entry is the one used
  };
}

// Worked cases: 0x10F010 is nearest Green 0x00FF00, and 0x050505 is nearest Black 0x000000 because
// number "999" is not in the palette.
TEST(NormalizeJefThreads, TakesThePalettesOwnEntries) {
  DesignLibrary library = fake_library();
  library.jef_thread_catalog = small_jef_palette;
  const ConversionEngine engine(library);

  Pattern pattern;
  pattern.threadlist = {
      {std::nullopt, "by number", "5"},        // number known: the later "5"
      {0x10F010, "by colour"},                 // no number: the nearest colour
      {},                                      // empty entries stay empty
      {0x050505, "unknown number", "999"},     // number unknown: nearest colour
      {std::nullopt, "nothing to go by", ""},  // neither: unchanged
  };
  // Called on a const engine; the pattern is changed in place and keeps its five entries in order.
  engine._normalize_jef_threads_in_pattern(pattern);
  ASSERT_EQ(pattern.threadlist.size(), 5u);
  EXPECT_EQ(pattern.threadlist[0].description, "Blue");
  EXPECT_EQ(pattern.threadlist[1].description, "Green");
  EXPECT_TRUE(pattern.threadlist[2].is_empty());
  EXPECT_EQ(pattern.threadlist[3].description, "Black");
  EXPECT_EQ(pattern.threadlist[4].description, "nothing to go by");
}

// The catalog throws, so normalisation must swallow the failure and keep every entry as it was.
TEST(NormalizeJefThreads, APaletteThatCannotBeHadLeavesThePatternAlone) {
  DesignLibrary library = fake_library();
  library.jef_thread_catalog = []() -> std::vector<PatternThread> {
    throw std::runtime_error("no palette");
  };
  const ConversionEngine engine(library);
  Pattern pattern;
  pattern.threadlist = {{0x123456, "mine", "5"}};
  EXPECT_NO_THROW(engine._normalize_jef_threads_in_pattern(pattern));
  EXPECT_EQ(pattern.threadlist[0].description, "mine");
}

// A library that logs reads and remembers the last thread list a PES writer was given.
struct ConvertFixture {
  ScratchDirectory scratch;
  // Filled by the reads of the library from fake_library(calls), in call order;
  // EachReaderDecodesTheFileOnce compares it with the expected list of reader names.
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<std::vector<PatternThread>> written_threads =
      std::make_shared<std::vector<PatternThread>>();

  // Each call builds a fresh library, but all of them log into the same two vectors.
  DesignLibrary library() const {
    DesignLibrary result = fake_library(calls);
    result.jef_thread_catalog = small_jef_palette;
    // The lambda captures the shared pointer, not this, so the writer keeps the vector alive
    // without depending on the fixture's address.
    auto threads = written_threads;
    result.write_as["PES"] = [threads](const Pattern& pattern, const std::string& path) {
      *threads = pattern.threadlist;
      testing::write_text_file(path, testing::fake_design_text("PES", pattern));
    };
    return result;
  }
};

// The blank.dst row with target HUS reports the detection failure, not the HUS writer, so the
// format is detected before the writer is checked; the rose.pes row holding DST shows that the
// source format comes from the content, not the extension.
TEST(ConvertFile, OutcomesInTheOrderOfItsChecks) {
  const struct {
    const char* input;
    const char* content;  // the fake format in the file; null for an empty file
    const char* output;
    std::optional<std::string> target;
    const char* status;
    std::string message;  // a prefix when it ends in ": "
  } cases[] = {
      {"rose.jef", "JEF", "out/rose.pes", std::nullopt, "success", "Conversion successful."},
      {"rose.dst", "DST", "rose.pes", "dst", "skipped", "Source and target formats are the same"},
      {"rose.pes", "DST", "rose.out", "DST", "skipped", "Source and target formats are the same"},
      {"rose.dst", "DST", "rose.xyz", std::nullopt, "error",
       "Unable to determine target format for rose.xyz"},
      {"rose.dst", "DST", "rose.xyz", "", "error",
       "Unable to determine target format for rose.xyz"},
      {"rose.dst", "DST", "rose.hus", "HUS", "error",
       "Target format HUS is not supported for writing"},
      {"rose.dst", "DST", "rose.bro", std::nullopt, "error",
       "Target format BRO is not supported for writing"},
      {"blank.dst", nullptr, "rose.hus", "HUS", "error", "Unable to detect format of blank.dst"},
      {"rose.dst", "DST", "sub dir/Größe.svg", std::nullopt, "success", "Conversion successful."},
      {"rose.dst", "DST", "/proc/self/new/rose.pes", std::nullopt, "error",
       "Unexpected conversion error for rose.dst: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
    ConvertFixture fixture;
    const std::string input = fixture.scratch.file(c.input);
    if (c.content) {
      write_fake_design(input, c.content);
    } else {
      testing::write_text_file(input, "");
    }
    ConversionEngine engine(fixture.library());
    // Absolute outputs such as the /proc path are used as given; the rest go into the scratch
    // directory.
    const std::string output = c.output[0] == '/' ? c.output : fixture.scratch.file(c.output);
    const auto [status, message] = engine.convert_file(input, output, c.target);
    EXPECT_EQ(status, c.status);
    // The rest of an unexpected error's text depends on the system, so only its prefix is
    // compared.
    if (c.message.ends_with(": ")) {
      EXPECT_TRUE(message.starts_with(c.message)) << message;
    } else {
      EXPECT_EQ(message, c.message);
    }
    // Only a success leaves an output file; skips and errors write nothing.
    EXPECT_EQ(std::filesystem::exists(output), status == std::string("success"));
  }
}

// A damaged design is written all the same; the outcome is a warning that says what was lost.
TEST(ConvertFile, ADamagedDesignIsWrittenWithAWarning) {
  const struct {
    embroidery::ReadDamage damage;
    const char* lost;
  } cases[] = {
      {{embroidery::ReadDamage::Kind::kNoEndRecord}, "the stitch data ends before its end record"},
      {{embroidery::ReadDamage::Kind::kRecordsMissing, 1},
       "the stitch data ends 1 record before its end record"},
      {{embroidery::ReadDamage::Kind::kBytesMissing, 12345},
       "the stitch data ends 12,345 bytes short of the length its header gives"},
      {{embroidery::ReadDamage::Kind::kUnknownRecord, 40},
       "reading stopped at an unknown record 40 bytes before the end of the stitch data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lost);
    ScratchDirectory scratch;
    const std::string input = scratch.file("rose.jef");
    write_fake_design(input, "JEF");
    // damaged_fake_library reports the given damage from its reads, while the design itself is
    // still readable.
    ConversionEngine engine(testing::damaged_fake_library(c.damage));
    const std::string output = scratch.file("rose.pes");
    // Counts are spelled into the text: 12345 becomes "12,345 bytes" and a count of 1 gives "1
    // record", in the singular.
    EXPECT_EQ(engine.convert_file(input, output),
              (ConversionOutcome{"warning",
                                 std::string("File written from a damaged design: ") + c.lost}));
    EXPECT_TRUE(std::filesystem::exists(output));
  }
}

// Detection and reading share each reader's outcome: no reader decodes the file twice.
TEST(ConvertFile, EachReaderDecodesTheFileOnce) {
  // With a matching extension read_any alone is logged; with JEF content named .pes the log runs
  // read_any, PES, DST, JEF, and the JEF result is converted without another read.
  const struct {
    const char* input;
    const char* content;
    std::vector<std::string> reads;
  } cases[] = {
      {"rose.jef", "JEF", {"read_any"}},
      // Probing passes the PES reader again after the named reader failed.
      {"rose.pes", "JEF", {"read_any", "PES", "DST", "JEF"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ConvertFixture fixture;
    const std::string input = fixture.scratch.file(c.input);
    write_fake_design(input, c.content);
    ConversionEngine engine(fixture.library());
    EXPECT_EQ(engine.convert_file(input, fixture.scratch.file("rose.dst")).first, "success");
    EXPECT_EQ(*fixture.calls, c.reads);
  }
}

// Every reader returns one thread 0xFE0101 with no number, so only nearest-colour matching can
// rename it.
TEST(ConvertFile, OnlyJefNamedInputsAreNormalisedBeforeWriting) {
  ConvertFixture fixture;
  write_fake_design(fixture.scratch.file("rose.jef"), "JEF");
  write_fake_design(fixture.scratch.file("rose.dst"), "DST");
  // Readers that give every design one thread near the palette's red.
  DesignLibrary library = fixture.library();
  const auto threaded = [](const std::string& path) {
    Pattern pattern = testing::read_fake(path.ends_with(".jef") ? "JEF" : "DST", path);
    pattern.threadlist = {{0xFE0101, "almost red"}};
    return pattern;
  };
  library.read_any = threaded;
  library.read_as["JEF"] = threaded;
  library.read_as["DST"] = threaded;
  ConversionEngine engine(library);

  ASSERT_EQ(
      engine.convert_file(fixture.scratch.file("rose.jef"), fixture.scratch.file("a.pes")).first,
      "success");
  // written_threads is filled by the fixture's PES writer, so this checks what reached the writer,
  // not the file text.
  ASSERT_EQ(fixture.written_threads->size(), 1u);
  // From a .jef input the thread is matched to the palette's Red 0xFF0000.
  EXPECT_EQ((*fixture.written_threads)[0].description, "Red");
  ASSERT_EQ(
      engine.convert_file(fixture.scratch.file("rose.dst"), fixture.scratch.file("b.pes")).first,
      "success");
  // From a .dst input the same thread is written unchanged.
  EXPECT_EQ((*fixture.written_threads)[0].description, "almost red");
}

TEST(ConvertFile, ReadFailuresCarryTheReadersText) {
  ScratchDirectory scratch;
  const std::string input = scratch.file("rose.dst");
  write_fake_design(input, "DST");
  // Both cases read the same file; only the behaviour of reads after the first one differs.
  const struct {
    const char* name;
    bool later_reads_throw;  // else later reads give a design without stitches
    std::string message;
  } cases[] = {
      {"unreadable after detection", true,
       "Failed to read embroidery data from rose.dst: disk went away"},
      {"empty after detection", false, "Pattern validation failed - no stitches found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Detection sees the design; the file then changes (its modification time moves), and
    // every read after that no longer finds it.
    auto reads = std::make_shared<int>(0);
    DesignLibrary library = fake_library();
    const bool later_reads_throw = c.later_reads_throw;
    // The first call returns the design and moves the modification time on by one nanosecond; the
    // expected messages show that the engine then reads the file again instead of reusing the
    // detection result.
    const auto flaky = [reads, later_reads_throw](const std::string& path) {
      if ((*reads)++ == 0) {
        Pattern seen = testing::read_fake("DST", path);
        struct stat info {};
        ::stat(path.c_str(), &info);
        // The access time is kept; the modulo keeps tv_nsec below one billion.
        const timespec times[2] = {info.st_atim,
                                   {info.st_mtim.tv_sec, (info.st_mtim.tv_nsec + 1) % 1000000000}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        return seen;
      }
      if (later_reads_throw) throw embroidery::DesignReadError("disk went away");
      return Pattern{};
    };
    library.read_any = flaky;
    // Every named reader shares the same counter, so whichever reader the engine calls after
    // detection meets the changed behaviour.
    for (auto& [format, reader] : library.read_as) reader = flaky;
    ConversionEngine engine(library);
    const auto [status, message] = engine.convert_file(input, scratch.file("rose.pes"), "PES");
    EXPECT_EQ(status, "error");
    EXPECT_EQ(message, c.message);
    // Neither failure may leave a partial output.
    EXPECT_FALSE(std::filesystem::exists(scratch.file("rose.pes")));
  }
}

// Passing false as the fourth argument keeps an existing output and writes to the next free
// numbered name instead; leaving it out overwrites.
TEST(ConvertFile, OverwritesByDefaultAndNumbersOtherwise) {
  ConvertFixture fixture;
  const std::string input = fixture.scratch.file("rose.dst");
  const std::string output = fixture.scratch.file("rose.pes");
  write_fake_design(input, "DST");
  testing::write_text_file(output, "old");
  ConversionEngine engine(fixture.library());

  EXPECT_EQ(engine.convert_file(input, output, "PES", false).first, "success");
  EXPECT_EQ(testing::read_text_file(output), "old");
  // rose.pes is taken, so the first numbered name, "rose (1).pes", is used.
  EXPECT_TRUE(std::filesystem::exists(fixture.scratch.file("rose (1).pes")));

  EXPECT_EQ(engine.convert_file(input, output, "PES").first, "success");
  // The default call replaces the "old" text in place.
  EXPECT_NE(testing::read_text_file(output), "old");
}

}  // namespace
}  // namespace conversion
