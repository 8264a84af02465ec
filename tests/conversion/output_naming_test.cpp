/*
 * Checks how output file names are built. A naming pattern turns a source stem and a target format
 * into a name. Paths are split into folder, stem and extension. Free names are found by appending
 * " (n)". Temporary names for atomic writes sit beside the final name and are shortened to fit
 * name and path length limits. UniqueNameFinder carries on numbering from where it stopped instead
 * of starting again at zero. The tests use a real scratch directory, or an in-memory set of taken
 * names with a predicate that counts each look.
 */
#include "conversion/output_naming.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "conversion/path_names.h"
#include "tests/conversion/fake_library.h"

namespace conversion {
namespace {

using testing::ScratchDirectory;

// Only the lowercase tokens "{original_name}" and "{format}" are replaced, and the format is put
// in lowercase. Other capitalisations stay as written. "{{format}}" gives "{dst}" because only the
// inner token matches.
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

// Extensions come from the last component only. A name whose only dot is at the start, such as
// ".dst" or "...dst", has no extension. A trailing dot is returned as the extension ".".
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
  EXPECT_EQ(directory_part("/rose.dst"), "/");
  EXPECT_EQ(directory_part("rose.dst"), "");
  EXPECT_EQ(join_path("out/", "a.dst"), "out/a.dst");
  EXPECT_EQ(join_path("", "a.dst"), "a.dst");
}

// The free name is built from the base's folder, the input's stem and the given extension. Numbers
// start at " (1)". A regular file, a directory and a dangling symlink each make a name count as
// taken, so the first free name here is " (4)".
TEST(GenerateUniqueFilename, TakesTheFirstFreeNumberedName) {
  ScratchDirectory scratch;
  const std::string base = scratch.file("rose_dst.dst");
  EXPECT_EQ(generate_unique_filename(base, "in/rose.pes", ".dst"), scratch.file("rose.dst"));

  testing::write_text_file(scratch.file("rose.dst"), "x");
  testing::write_text_file(scratch.file("rose (1).dst"), "x");
  std::filesystem::create_directory(scratch.file("rose (2).dst"));
  std::filesystem::create_symlink("nowhere", scratch.file("rose (3).dst"));
  EXPECT_EQ(generate_unique_filename(base, "in/rose.pes", ".dst"), scratch.file("rose (4).dst"));
  // Looking names up must not create anything, so the directory still holds just the four entries
  // made above.
  EXPECT_EQ(scratch.listing().size(), 4u);  // creates nothing

  // A base with no folder gives a bare file name, and the whole stem "my.design" is kept.
  EXPECT_EQ(generate_unique_filename("rose_dst.dst", "my.design.pes", ".dst"), "my.design.dst");
  // A name that cannot even be looked up is returned, not searched past forever.
  const std::string too_long(300, 'n');
  // The 300-byte name cannot be looked up. It is returned as it is instead of the search looping
  // through numbers that all fail the same way.
  EXPECT_EQ(generate_unique_filename(base, too_long + ".pes", ".dst"),
            scratch.file(too_long + ".dst"));
}

// The name is the final path plus ".tmp-", the process id, "-" and 32 hex digits of a random UUID.
// The UUID's version and variant digits are checked. 64 calls must give 64 distinct names.
TEST(TemporaryName, IsBesideTheFinalNameAndUniquePerCall) {
  const std::regex shape(R"(out/rose\.dst\.tmp-(\d+)-([0-9a-f]{32}))");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string name = temporary_path_for("out/rose.dst");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(name, match, shape)) << name;
    EXPECT_EQ(match[1].str(), std::to_string(::getpid()));
    const std::string uuid = match[2].str();
    EXPECT_EQ(uuid[12], '4');                                          // version 4
    EXPECT_NE(std::string("89ab").find(uuid[16]), std::string::npos);  // RFC 4122 variant
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 64u);
}

// The suffix is ".tmp-" (5 bytes), the pid, "-" and 32 hex digits; with a five-digit pid that is
// 43 bytes. Only the stem before the suffix is cut back. It is cut just far enough that the last
// component fits longest_name and the whole path fits longest_path, and a cut never splits a
// multi-byte UTF-8 character.
TEST(TemporaryName, IsCutBackOnlyWhereTheNameWouldPassTheLimits) {
  const std::string suffix_shape = R"(\.tmp-\d+-[0-9a-f]{32})";
  const std::string pid = std::to_string(::getpid());
  // For example, with pid 12345 the suffix is 5 + 5 + 1 + 32 = 43 bytes.
  const std::size_t suffix = 5 + pid.size() + 1 + 32;
  const std::string japanese = "\u523a\u7e4d";  // two characters of three bytes each
  const struct {
    const char* name;
    std::string final_path;
    std::size_t longest_name;
    std::size_t longest_path;
    std::string kept;  // what of the final path comes before the suffix
  } cases[] = {
      {"fits", "out/rose.dst", 255, 4095, "out/rose.dst"},
      {"fits exactly", "out/" + std::string(255 - suffix, 'n'), 255, 4095,
       "out/" + std::string(255 - suffix, 'n')},
      {"one byte over the name limit", "out/" + std::string(256 - suffix, 'n'), 255, 4095,
       "out/" + std::string(255 - suffix, 'n')},
      {"the longest name there is", "out/" + std::string(255, 'n'), 255, 4095,
       "out/" + std::string(255 - suffix, 'n')},
      {"a smaller limit of the directory", "a/" + std::string(100, 'n'), suffix + 60, 4095,
       "a/" + std::string(60, 'n')},
      {"never inside a character", "d/x" + japanese + ".pes", suffix + 5, 4095,
       "d/x" + japanese.substr(0, 3)},
      {"over the path limit", "/dir/" + std::string(60, 'n'), 255, 5 + 20 + suffix,
       "/dir/" + std::string(20, 'n')},
      {"no room for any of the name", "d/rose.dst", suffix - 1, 4095, "d/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // In the "never inside a character" case the limit leaves 5 bytes of the name. "x" and the
    // first 3-byte character use 4 of them, and the second character would need 3 more, so the
    // name is cut to 4 bytes.
    const std::string temporary = temporary_path_for(c.final_path, c.longest_name, c.longest_path);
    ASSERT_TRUE(temporary.starts_with(c.kept)) << temporary;
    EXPECT_TRUE(std::regex_match(temporary.substr(c.kept.size()), std::regex(suffix_shape)))
        << temporary;
    EXPECT_EQ(temporary.substr(c.kept.size(), 6 + pid.size()), ".tmp-" + pid + "-");
    // The max() covers the "no room" case. There the suffix alone is longer than the limit, so the
    // name becomes just the suffix.
    EXPECT_LE(last_path_component(temporary).size(), std::max(c.longest_name, suffix));
    EXPECT_LE(temporary.size(), std::max(c.longest_path, c.kept.size() + suffix));
  }
  // Cut back or not, every call gets a name of its own.
  const std::string long_path = "out/" + std::string(255, 'n');
  // Long paths are cut back to the same kept part, so two calls still differ only because each
  // gets its own random UUID.
  EXPECT_NE(temporary_path_for(long_path, 255, 4095), temporary_path_for(long_path, 255, 4095));
}

// The finder remembers, for each folder, stem and extension, how far it has searched. A later
// search starts there, but it must still find a name that was handed out and never used.
TEST(UniqueNameFinder, ResumesWhereItStoppedAndFindsWhatASearchFromTheStartFinds) {
  // Taken names in memory; every look is counted.
  std::set<std::string> taken = {"out/design (1).pes", "out/design (4).pes", "out/other.pes"};
  long looks = 0;
  // The predicate reports a path as taken, and each call is counted in looks.
  UniqueNameFinder finder([&](const std::string& path) {
    ++looks;
    return taken.count(path) > 0;
  });
  // The reference search from zero, which the finder's results must match.
  const auto search_from_the_start = [&](const std::string& stem, const std::string& extension) {
    for (long n = 0;; ++n) {
      const std::string name = numbered_name("out", stem, extension, n);
      if (taken.count(name) == 0) return name;
    }
  };
  // 2000 outputs with about one look each. A search from zero each time would make about two
  // million looks.
  constexpr int kOutputs = 2000;
  for (int output = 0; output < kOutputs; ++output) {
    SCOPED_TRACE(output);
    const std::string expected = search_from_the_start("design", ".pes");
    const std::string found =
        finder.find("out/design_pes.pes", "in/" + std::to_string(output) + "/design.dst", ".pes");
    ASSERT_EQ(found, expected);
    // Every tenth name is not used after all (its write failed): the next search finds it again.
    if (output % 10 != 9) taken.insert(found);
  }
  // One look for the name found, one for each name it passed: about one look per output,
  // where a search from the start would look kOutputs * kOutputs / 2 times.
  EXPECT_LE(looks, 2 * kOutputs + 4);

  // Other stems, extensions and folders are searched on their own.
  EXPECT_EQ(finder.find("out/x.exp", "design.pes", ".exp"), "out/design.exp");
  // A different folder starts its own count even when the stem and extension are the same.
  EXPECT_EQ(finder.find("elsewhere/x.pes", "design.pes", ".pes"), "elsewhere/design.pes");
  // "out/other.pes" is in the taken set, so this search begins with its first numbered name.
  EXPECT_EQ(finder.find("out/x.pes", "other.pes", ".pes"), "out/other (1).pes");
}

}  // namespace
}  // namespace conversion
