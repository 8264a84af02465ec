/*
 * Tests the output-naming helpers in formats: token substitution by apply_file_naming_pattern, how
 * split_file_name, directory_part and join_path divide paths, how generate_unique_filename probes
 * for a free "(n)" name without creating it, and the shape and uniqueness of temporary_path_for
 * names. Most cases are tables; the filename search runs against a ScratchDirectory.
 */
#include "formats/output_naming.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "formats/path_names.h"
#include "tests/formats/fake_library.h"

namespace formats {
namespace {

using testing::ScratchDirectory;

// Only the lower-case tokens are replaced, {format} becomes the lower-cased format, and the stem
// drops only the last extension of the last path component.
TEST(ApplyFileNamingPattern, ReplacesTheTokensExactly) {
  const struct {
    const char* input;
    const char* format;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"designs/rose.pes", "DST", "{original_name}_{format}", "rose_dst"},
      {"rose.pes", "DST", "{FORMAT}", "{FORMAT}"},
      {"rose.pes", "DST", "{Original_Name}", "{Original_Name}"},
      {"rose.pes", "PES", "{original_name}-{original_name}", "rose-rose"},
      {"/a/b/my.design.pes", "VP3", "{original_name}.{format}", "my.design.vp3"},
      // The stem goes in first, so its own "{format}" is replaced too.
      {"x{format}y.pes", "JEF", "{original_name}", "xjefy"},
      {".hidden", "DST", "{original_name}_{format}", ".hidden_dst"},
      {"rose.pes", "DST", "{{format}}", "{dst}"},
      {"rose.pes", "DST", "", ""},
      {"Größe Ärger.pes", "XXX", "{original_name} {format}", "Größe Ärger xxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(apply_file_naming_pattern(c.input, c.format, c.pattern), c.expected);
  }
}

// A dot in a directory name never makes an extension, and a name whose only dots lead it (".dst",
// "...dst") has no extension; a trailing dot is an extension of its own.
TEST(PathNames, StemsAndExtensionsFollowTheLastComponent) {
  const struct {
    const char* path;
    const char* stem;
    const char* extension;
  } cases[] = {
      {"my.design.DST", "my.design", ".DST"},
      {"dir.x/rose", "rose", ""},
      {".dst", ".dst", ""},
      {"...dst", "...dst", ""},
      {"a/.b.dst", ".b", ".dst"},
      {"trailing.", "trailing", "."},
      {"with space.pes", "with space", ".pes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const NameParts parts = split_file_name(c.path);
    EXPECT_EQ(parts.stem, c.stem);
    EXPECT_EQ(parts.extension, c.extension);
  }
  // The root keeps its slash, and a bare name has an empty directory part, which join_path then
  // adds nothing to.
  EXPECT_EQ(directory_part("/rose.dst"), "/");
  EXPECT_EQ(directory_part("rose.dst"), "");
  EXPECT_EQ(join_path("out/", "a.dst"), "out/a.dst");
  EXPECT_EQ(join_path("", "a.dst"), "a.dst");
}

TEST(GenerateUniqueFilename, TakesTheFirstFreeNumberedName) {
  ScratchDirectory scratch;
  const std::string base = scratch.file("rose_dst.dst");
  // The directory comes from base, the stem from the input file and the extension from the third
  // argument, so base's own name "rose_dst" is not used.
  EXPECT_EQ(generate_unique_filename(base, "in/rose.pes", ".dst"), scratch.file("rose.dst"));

  testing::write_text_file(scratch.file("rose.dst"), "x");
  testing::write_text_file(scratch.file("rose (1).dst"), "x");
  // A directory and a dangling symlink both count as taken, so existence must be tested without
  // following links.
  std::filesystem::create_directory(scratch.file("rose (2).dst"));
  std::filesystem::create_symlink("nowhere", scratch.file("rose (3).dst"));
  EXPECT_EQ(generate_unique_filename(base, "in/rose.pes", ".dst"), scratch.file("rose (4).dst"));
  // The search only looks; it creates nothing, not even the name it returns.
  EXPECT_EQ(scratch.listing().size(), 4u);  // creates nothing

  // A base without a directory part gives a bare name.
  EXPECT_EQ(generate_unique_filename("rose_dst.dst", "my.design.pes", ".dst"), "my.design.dst");
  // A name that cannot even be looked up is returned, not searched past forever.
  const std::string too_long(300, 'n');
  // The lookup of a 300-byte name fails as too long, and the first candidate is returned at once.
  EXPECT_EQ(generate_unique_filename(base, too_long + ".pes", ".dst"),
            scratch.file(too_long + ".dst"));
}

TEST(TemporaryName, IsBesideTheFinalNameAndUniquePerCall) {
  // Final path, ".tmp-", the process id, then 32 lower-case hex digits of a UUID without dashes.
  const std::regex shape(R"(out/rose\.dst\.tmp-(\d+)-([0-9a-f]{32}))");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string name = temporary_path_for("out/rose.dst");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, shape)) << name;
    EXPECT_EQ(match[1].str(), std::to_string(::getpid()));
    const std::string uuid = match[2].str();
    // Hex digit 12 of the undashed UUID holds the version nibble and digit 16 the variant bits.
    EXPECT_EQ(uuid[12], '4');                                          // version 4
    EXPECT_NE(std::string("89ab").find(uuid[16]), std::string::npos);  // RFC 4122 variant
    seen.insert(name);
  }
  // All 64 calls in one process gave different names, so the random part changes between calls.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace formats
