/*
 * Checks FormatDetector when it is built over the library from fake_library.h. The checks cover
 * its registry tables, its lookups from format to extension and from path to format, the order in
 * which detect_format tries readers, and what read_with_fallback returns. Each fake design reads
 * only through its own format's reader, so a test can place content of one format under the name
 * of another. LoggedDetector gives the library's lambdas a shared call log, and each case compares
 * the exact sequence of reader calls against what it expects.
 */
#include "conversion/format_detector.h"

#include <gtest/gtest.h>

#include "tests/conversion/fake_library.h"

namespace conversion {
namespace {

using testing::fake_library;
using testing::ScratchDirectory;
using testing::write_fake_design;

// Keeps only the format names, in map order, so whole reader tables can be compared with one
// EXPECT_EQ.
std::vector<std::string> names(const std::vector<ReaderEntry>& entries) {
  std::vector<std::string> result;
  for (const ReaderEntry& entry : entries) result.push_back(entry.format);
  return result;
}

// A file holding a fake design of `content_format`, or an empty file when there is none.
std::string case_file(const ScratchDirectory& scratch, const char* name,
                      const char* content_format) {
  // The scratch directory owns the file and removes it when it goes out of scope, so each case
  // needs no cleanup.
  const std::string path = scratch.file(name);
  if (content_format) {
    write_fake_design(path, content_format);
  } else {
    // An empty file reaches every reader, and every reader rejects it because read_fake finds no
    // "FAKE" header.
    testing::write_text_file(path, "");
  }
  return path;
}

// Each table is compared in full and in order. Detection probes in reader_map order, so a
// reordering here changes which format is detected for ambiguous content.
TEST(FormatRegistry, TablesHoldTheKnownFormatsInTheirOrder) {
  const FormatDetector detector(fake_library());

  // The exact order of the extension map is part of the contract, and ".huf" sits right after
  // ".hus".
  const std::vector<std::string> expected_extensions = {
      ".10o", ".100",   ".bro", ".csd", ".dat", ".dsb", ".dsz", ".dst", ".emd", ".exp", ".exy",
      ".fxy", ".gcode", ".gt",  ".hus", ".huf", ".inb", ".jef", ".jpx", ".ksm", ".max", ".mit",
      ".new", ".pcd",   ".pcm", ".pcq", ".pcs", ".pec", ".pes", ".phb", ".phc", ".png", ".sew",
      ".shv", ".stc",   ".stx", ".svg", ".tap", ".u01", ".vip", ".vp3", ".xxx", ".zhs", ".zxy"};
  std::vector<std::string> extensions;
  for (const ExtensionEntry& entry : detector.extension_map()) {
    extensions.push_back(entry.extension);
    if (entry.extension == ".huf") {
      EXPECT_EQ(entry.format, "HUS");
    }
    if (entry.extension == ".gcode") {
      EXPECT_EQ(entry.format, "GCODE");
    }
  }
  EXPECT_EQ(extensions, expected_extensions);

  // 41 formats can be read, and they include ones the fake library has no reader for. PNG and SVG
  // can only be written.
  EXPECT_EQ(detector.read_formats().size(), 41u);
  EXPECT_FALSE(detector.is_readable("PNG"));
  EXPECT_FALSE(detector.is_readable("SVG"));
  EXPECT_TRUE(detector.is_readable("HUS"));
  EXPECT_TRUE(detector.is_readable("10O"));

  EXPECT_EQ(detector.write_formats(),
            (std::vector<std::string>{"DST", "EXP", "GCODE", "JEF", "PEC", "PES", "PNG", "SVG",
                                      "U01", "VP3", "XXX"}));
  // The fake's nine readable formats, followed by HUS and CSD. Those two are listed even though
  // the fake library has no read_as entry for them.
  EXPECT_EQ(names(detector.reader_map()),
            (std::vector<std::string>{"DST", "PES", "JEF", "VP3", "EXP", "XXX", "PEC", "U01",
                                      "GCODE", "HUS", "CSD"}));
  std::vector<std::string> writers;
  for (const WriterEntry& entry : detector.writer_map()) writers.push_back(entry.format);
  EXPECT_EQ(writers, (std::vector<std::string>{"DST", "PES", "JEF", "VP3", "EXP", "XXX", "PEC",
                                               "U01", "GCODE", "SVG", "PNG"}));
}

// Registry entries are kept for formats the library cannot read, but their read optional is empty,
// so probing has to check has_value before it calls one.
TEST(FormatRegistry, ReadersTheLibraryLacksAreEmptyEntries) {
  const FormatDetector detector(fake_library());
  for (const ReaderEntry& entry : detector.reader_map()) {
    SCOPED_TRACE(entry.format);
    const bool fake_reads = entry.format != "HUS" && entry.format != "CSD";
    EXPECT_EQ(entry.read.has_value(), fake_reads);
  }
}

// Every writer the registry requires must exist in the library. Without PNG, construction throws
// RegistryError instead of leaving a gap that would only appear at conversion time.
TEST(FormatRegistry, AMissingWriterMakesConstructionFail) {
  DesignLibrary library = fake_library();
  library.write_as.erase("PNG");
  EXPECT_THROW(FormatDetector{library}, RegistryError);
}

// The default constructor uses the real library, so this checks that the built codecs cover every
// required writer.
TEST(FormatRegistry, TheRealLibraryHasEveryRequiredWriter) {
  EXPECT_NO_THROW(FormatDetector{});
}

// The format name is matched without regard to case. An empty, unknown or misspelled name such as
// "G-CODE" falls back to ".dst" instead of failing.
TEST(FormatRegistry, ExtensionForFormat) {
  const FormatDetector detector(fake_library());
  const struct {
    const char* format;
    const char* extension;
  } cases[] = {{"dst", ".dst"}, {"Dst", ".dst"},    {"DST", ".dst"},     {"10o", ".10o"},
               {"hus", ".hus"}, {"HUS", ".hus"},    {"gcode", ".gcode"}, {"", ".dst"},
               {"XYZ", ".dst"}, {"G-CODE", ".dst"}, {"bro", ".bro"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(detector.get_extension_for_format(c.format), c.extension);
  }
}

// Only the extension of the last path component counts, and it is matched without regard to case.
// ".dst" and "..dst" count as names with no extension, so they give nullopt. A dot in a directory
// name such as "dir.pes" is ignored.
TEST(FormatRegistry, FormatNamedByAPath) {
  const FormatDetector detector(fake_library());
  const struct {
    const char* path;
    std::optional<std::string> format;
  } cases[] = {
      {"Cake.HUF", "HUS"},
      {"dir/rose.PES", "PES"},
      {"logo.PNG", "PNG"},
      {".dst", std::nullopt},
      {"..dst", std::nullopt},
      {"archive.tar.dst", "DST"},
      {"dir.pes/rose", std::nullopt},
      {"rose.xyz", std::nullopt},
      {"/abs/path/a b.Gcode", "GCODE"},
      {"noextension", std::nullopt},
      {"trailing.", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(detector.format_for_path(c.path), c.format);
  }
}

// A library whose calls are logged, to see which readers detection tried.
struct LoggedDetector {
  // The library's read lambdas and the test both hold this shared_ptr, so every read the detector
  // makes is appended to the same vector.
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  FormatDetector detector{fake_library(calls)};
};

// The generic reader runs first, but only for an extension that names a readable format. The
// reader for that extension comes next. Probing then runs in reader_map order, skips EXP and XXX,
// and stops at the first reader that returns stitches. Probing does not leave out the extension's
// reader, so "PES" can appear twice. For "rose.pec" holding VP3 content, read_any and PEC fail,
// then DST, PES and JEF fail and VP3 succeeds.
TEST(DetectFormat, TriesTheExtensionThenProbesInRegistryOrder) {
  ScratchDirectory scratch;
  const struct {
    const char* name;
    const char* content_format;  // null: an empty file
    std::optional<std::string> detected;
    std::vector<std::string> calls;
  } cases[] = {
      {"rose.PES", "PES", "PES", {"read_any"}},
      // Content that only the DST reader accepts behind a PES name: probing finds DST first.
      {"rose.pes", "DST", "DST", {"read_any", "PES", "DST"}},
      {"rose.pec", "VP3", "VP3", {"read_any", "PEC", "DST", "PES", "JEF", "VP3"}},
      // Write-only and unknown extensions go straight to probing.
      {"picture.png", "JEF", "JEF", {"DST", "PES", "JEF"}},
      {"design.svg", "DST", "DST", {"DST"}},
      {"noextension", "PEC", "PEC", {"DST", "PES", "JEF", "VP3", "PEC"}},
      // Formats without a signature (EXP, XXX) are named by their extension, never by probing.
      {"rose.xxx", "XXX", "XXX", {"read_any"}},
      {"rose.exp", "EXP", "EXP", {"read_any"}},
      {"noextension", "XXX", std::nullopt, {"DST", "PES", "JEF", "VP3", "PEC", "U01", "GCODE"}},
      {"rose.pes",
       "EXP",
       std::nullopt,
       {"read_any", "PES", "DST", "PES", "JEF", "VP3", "PEC", "U01", "GCODE"}},
      // A readable format the library cannot read: read_any fails, then probing.
      {"rose.sew", "U01", "U01", {"read_any", "DST", "PES", "JEF", "VP3", "PEC", "U01"}},
      {"empty.dst",
       nullptr,
       std::nullopt,
       {"read_any", "DST", "DST", "PES", "JEF", "VP3", "PEC", "U01", "GCODE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = case_file(scratch, c.name, c.content_format);
    LoggedDetector logged;
    // Each case gets a fresh LoggedDetector, so its call log starts empty.
    EXPECT_EQ(logged.detector.detect_format(path), c.detected);
    EXPECT_EQ(*logged.calls, c.calls);
  }
}

// The DST reader accepts the file but returns no stitches. Detection treats that as undecided and
// returns nullopt, not "DST".
TEST(DetectFormat, AFileWithoutStitchesNeverDecides) {
  ScratchDirectory scratch;
  const std::string path = scratch.file("blank.dst");
  write_fake_design(path, "DST", embroidery::Pattern{});
  EXPECT_EQ(FormatDetector(fake_library()).detect_format(path), std::nullopt);
}

// The fake read_any throws for ".huf", so HUS is only found through the extension map, which maps
// ".huf" to HUS, and the read_as entry added here.
TEST(DetectFormat, HufReadByTheHusReaderWhenTheGenericReaderDoesNotKnowIt) {
  ScratchDirectory scratch;
  const std::string path = scratch.file("Cake.huf");
  write_fake_design(path, "HUS");
  DesignLibrary library = fake_library();
  // The HUS entry comes from the copied library, so the shared fake_library stays without a HUS
  // reader for the other tests.
  library.read_as["HUS"] = [](const std::string& file) { return testing::read_fake("HUS", file); };
  EXPECT_EQ(FormatDetector(library).detect_format(path), "HUS");
}

// With read_as cleared, nothing is left to probe. The named file is still detected through
// read_any, but the ".bin" file, which has no known extension, gets nullopt.
TEST(DetectFormat, WithoutFormatReadersOnlyTheGenericReaderIsTried) {
  ScratchDirectory scratch;
  const std::string named = scratch.file("rose.dst");
  const std::string unnamed = scratch.file("rose.bin");
  write_fake_design(named, "DST");
  write_fake_design(unnamed, "DST");
  DesignLibrary library = fake_library();
  library.read_as.clear();
  const FormatDetector detector(library);
  EXPECT_EQ(detector.detect_format(named), "DST");
  EXPECT_EQ(detector.detect_format(unnamed), std::nullopt);
}

// A reader that throws something other than a std::exception, here an int, and paths that are
// missing or are directories, all give nullopt instead of letting the throw escape detect_format.
TEST(DetectFormat, MissingDirectoriesAndThrowingReadersAreAbsorbed) {
  ScratchDirectory scratch;
  DesignLibrary library = fake_library();
  library.read_as["DST"] = [](const std::string&) -> embroidery::Pattern { throw 42; };
  const FormatDetector detector(library);
  EXPECT_EQ(detector.detect_format(scratch.file("missing.dst")), std::nullopt);
  EXPECT_EQ(detector.detect_format(scratch.path().string()), std::nullopt);
}

// The error is the text of the last failure that still stands. A success from the hint reader
// keeps the earlier read_any failure. A success while probing clears every earlier failure. When
// nothing reads the file, the error is the text of the last probe, GCODE.
TEST(ReadWithFallback, ReturnsThePatternAndTheLastFailure) {
  ScratchDirectory scratch;
  const struct {
    const char* name;
    const char* content_format;  // null: an empty file
    std::optional<std::string> hint;
    bool has_stitches;
    std::optional<std::string> error;
    std::vector<std::string> calls;
  } cases[] = {
      {"rose.dst", "DST", "DST", true, std::nullopt, {"read_any"}},
      // The hint reader succeeds after the generic reader failed: its failure text stays.
      {"rose.sew", "PES", "PES", true, "SEW files cannot be read", {"read_any", "PES"}},
      // Probing success clears every earlier failure.
      {"rose.pes", "JEF", "PES", true, std::nullopt, {"read_any", "PES", "DST", "PES", "JEF"}},
      // Formats without a signature are not probed.
      {"rose.pes",
       "XXX",
       "PES",
       false,
       "not a GCODE design",
       {"read_any", "PES", "DST", "PES", "JEF", "VP3", "PEC", "U01", "GCODE"}},
      // A hint naming no reader entry is skipped.
      {"rose.png", "DST", "PNG", true, std::nullopt, {"read_any", "DST"}},
      {"rose.sew", "DST", "SEW", true, std::nullopt, {"read_any", "DST"}},
      // Nothing reads it: the last probing failure's text.
      {"rose.dst",
       nullptr,
       "DST",
       false,
       "not a GCODE design",
       {"read_any", "DST", "DST", "PES", "JEF", "VP3", "PEC", "U01", "GCODE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " hint " + c.hint.value_or("none"));
    const std::string path = case_file(scratch, c.name, c.content_format);
    LoggedDetector logged;
    // The pattern is an optional, and is_usable compares with has_stitches. So a pattern that is
    // present but has no stitches counts as unusable.
    const auto [pattern, error] = logged.detector.read_with_fallback(path, c.hint);
    EXPECT_EQ(is_usable(pattern), c.has_stitches);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(*logged.calls, c.calls);
  }
}

// The hint reader's stitchless pattern is kept while every probe fails. It is returned at the end,
// together with the last probe's error text, instead of no pattern at all.
TEST(ReadWithFallback, AnEmptyDesignFromTheHintReaderIsReturnedWhenNothingElseReads) {
  ScratchDirectory scratch;
  const std::string path = scratch.file("blank.dst");
  write_fake_design(path, "DST", embroidery::Pattern{});
  const auto [pattern, error] = FormatDetector(fake_library()).read_with_fallback(path, "DST");
  ASSERT_TRUE(pattern.has_value());
  EXPECT_TRUE(pattern->stitches.empty());
  EXPECT_EQ(error, "not a GCODE design");
}

}  // namespace
}  // namespace conversion
