// The inputs the command line builds before dispatch: notes map, target format list, design list.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "cli/design_list.h"
#include "cli/notes_map_reader.h"
#include "cli/target_format_list.h"
#include "tests/cli/backend_process.h"

namespace cli {
namespace {

using analysis::NotesMap;

using FormatList = std::vector<std::optional<std::string>>;
using Paths = std::vector<std::string>;

// Entries whose value is not a string, or is only white space once trimmed, are dropped. The rest
// keep the order of the JSON text, not key order, since z.pes stays ahead of a.pes. Trimming also
// removes the escaped characters around "wide", so it is not limited to ASCII blanks.
TEST(NotesMap, KeepsTrimmedNonBlankTextsInDocumentOrder) {
  const NotesMap notes = build_notes_map(
      R"({"z.pes": "  first note \n", "blank.pes": " \t ", "n.pes": 5, "a.pes": "second", "o.pes": {"x": "y"},)"
      R"( "u.pes": "\u00a0wide\u3000"})");
  EXPECT_EQ(notes, (NotesMap{{"z.pes", "first note"}, {"a.pes", "second"}, {"u.pes", "wide"}}));
}

// A repeated key keeps the place of its first occurrence, ahead of "b", but holds "3", the value
// of its last occurrence.
TEST(NotesMap, DuplicateNameKeepsFirstPlaceAndLastValue) {
  EXPECT_EQ(build_notes_map(R"({"a": "1", "b": "2", "a": "3"})"),
            (NotesMap{{"a", "3"}, {"b", "2"}}));
}

TEST(NotesMap, AnythingButAnObjectGivesAnEmptyMap) {
  // No text, an empty text, an array, a number, an unterminated object, and an object holding a
  // byte that is not valid UTF-8 each give an empty map instead of an error.
  for (const std::optional<std::string>& notes :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>(R"(["a"])"), std::optional<std::string>("5"),
        std::optional<std::string>(R"({"a": "b")"),
        std::optional<std::string>("{\"a\": \"\xFF\"}")}) {
    SCOPED_TRACE(notes.value_or("(none)"));
    EXPECT_TRUE(build_notes_map(notes).empty());
  }
}

// The list option, the single option, and the list expected from them; std::nullopt in expected
// marks an array element that was not a string.
struct TargetCase {
  std::optional<std::string> target_formats;
  std::optional<std::string> target_format;
  FormatList expected;
};

TEST(TargetFormatList, FollowsTheFirstRuleThatApplies) {
  // A non-empty list option wins. When it parses as JSON, a string gives one format, an array
  // keeps each element untrimmed with non-strings as empty optionals, and any other value gives
  // nothing. Otherwise it is split at commas and trimmed. An empty or absent list falls back to
  // the single option, taken verbatim.
  const TargetCase cases[] = {
      {"dst, pes", std::nullopt, {"dst", "pes"}},  // not JSON: split and trimmed
      {" ,DST,, ", std::nullopt, {"DST"}},         // empty pieces dropped
      {R"("PES")", std::nullopt, {"PES"}},         // a JSON text: one format
      {R"(["DST", " pes", "", 5, null])",
       std::nullopt,
       {"DST", " pes", "", std::nullopt, std::nullopt}},
      {"5", std::nullopt, {}},
      {"{}", std::nullopt, {}},
      {"true", std::nullopt, {}},
      {"null", std::nullopt, {}},
      {"", "PES", {"PES"}},                    // empty: the single option
      {"DST", "PES", {"DST"}},                 // the list wins
      {std::nullopt, "DST,PES", {"DST,PES"}},  // the single option is not split
      {std::nullopt, " dst ", {" dst "}},      // nor trimmed
      {std::nullopt, "", {}},
      {std::nullopt, std::nullopt, {}},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.target_formats.value_or("(none)") + " / " + c.target_format.value_or("(none)"));
    EXPECT_EQ(build_target_format_list(c.target_formats, c.target_format), c.expected);
  }
}

TEST(DesignListText, SplitsAtEveryLineEndTrimsAndSkipsBlankLines) {
  // CR LF, a lone CR and a lone LF each end a line, so "b c.pes\rd.pes" gives two entries while
  // the blank inside "b c.pes" stays. The non-ASCII bytes before or after a name in the next two
  // calls are stripped, but the multi-byte character inside the name stays.
  EXPECT_EQ(design_list_from_text("  a.pes  \r\n\r\n   \t\r\nb c.pes\rd.pes\n\n  e.pes"),
            (Paths{"a.pes", "b c.pes", "d.pes", "e.pes"}));
  EXPECT_EQ(design_list_from_text("\xEF\xBB\xBF"
                                  "first.pes\n"),
            (Paths{"first.pes"}));
  EXPECT_EQ(design_list_from_text("\xE2\x80\x83"
                                  "caf\xC3\xA9.pes\xC2\xA0\n"),
            (Paths{"caf\xC3\xA9.pes"}));
  EXPECT_TRUE(design_list_from_text("").empty());
  EXPECT_TRUE(design_list_from_text("\r\n \n\r").empty());
}

TEST(DesignList, ListFileWinsAndUnreadableInputsFailWithAClearText) {
  const ScratchDirectory scratch;
  const std::string list = scratch.write_file("list.txt", "x.pes\ny.pes").string();
  // A non-empty list file path wins over --files. An empty path falls back to the JSON text, and
  // an absent or empty --files gives no designs.
  EXPECT_EQ(build_design_list(list, R"(["ignored.pes"])"), (Paths{"x.pes", "y.pes"}));
  EXPECT_EQ(build_design_list("", R"(["a.pes", "b.pes"])"), (Paths{"a.pes", "b.pes"}));
  EXPECT_TRUE(build_design_list(std::nullopt, "").empty());
  EXPECT_TRUE(build_design_list(std::nullopt, std::nullopt).empty());

  // The offset counts from the start of the file: "ok.pes\n" is 7 bytes and "caf" 3 more, so the
  // invalid byte sits at offset 10.
  const std::string latin1 = scratch.write_file("latin1.txt", "ok.pes\ncaf\xE9.pes").string();
  // Read only as far as needed: a pipe or device is never read, a list past the limit never
  // read whole, and bytes that are not text are refused from the first ones.
  const std::string fifo = scratch.file("list.fifo");
  // The FIFO never gets a writer, and opening it for reading would block. The expected message
  // therefore shows that the kind of file is checked before it is opened for reading.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = scratch.write_file("huge.txt", "a.pes\n").string();
  // 64 << 20 is 67,108,864 bytes; one byte more than that goes past the limit, so the size check
  // alone refuses the file.
  std::filesystem::resize_file(huge, (64 << 20) + 1);
  const std::string binary = scratch.write_file("binary.txt", "a.pes\n\xFF\xFE").string();
  // 32 << 20 bytes stays under the limit, so this file reaches the UTF-8 check, which stops at
  // offset 6, right after "a.pes\n".
  std::filesystem::resize_file(binary, 32 << 20);
  // Each call must throw DesignListError whose what() text equals the paired message exactly.
  const std::pair<std::function<void()>, std::string> failures[] = {
      {[&] { build_design_list((scratch.path() / "absent").string(), std::nullopt); },
       "Cannot open the file list '" + (scratch.path() / "absent").string() +
           "': No such file or directory"},
      {[&] { build_design_list(scratch.path().string(), std::nullopt); },
       "The file list '" + scratch.path().string() + "' is a directory, not a text file"},
      {[&] { build_design_list(latin1, std::nullopt); },
       "The file list '" + latin1 + "' is not UTF-8 text: invalid byte 0xe9 at offset 10"},
      {[&] { build_design_list("/dev/zero", std::nullopt); },
       "The file list '/dev/zero' is not a regular file"},
      {[&] { build_design_list("/dev/urandom", std::nullopt); },
       "The file list '/dev/urandom' is not a regular file"},
      {[&] { build_design_list(fifo, std::nullopt); },
       "The file list '" + fifo + "' is not a regular file"},
      {[&] { build_design_list(huge, std::nullopt); },
       "The file list '" + huge + "' is larger than 64 MB"},
      {[&] { build_design_list(binary, std::nullopt); },
       "The file list '" + binary + "' is not UTF-8 text: invalid byte 0xff at offset 6"},
      {[&] { build_design_list(std::nullopt, "\"a.pes\""); },
       "--files must be a JSON array of file paths, not a text"},
      {[&] { build_design_list(std::nullopt, "[[]]"); },
       "--files must be a JSON array of file paths, but element 0 is an array"},
  };
  for (const auto& [call, message] : failures) {
    SCOPED_TRACE(message);
    try {
      call();
      // Reached only when the call returned instead of throwing.
      ADD_FAILURE() << "no failure";
    } catch (const DesignListError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  // An unterminated JSON array also throws; its message is not pinned here.
  EXPECT_THROW(build_design_list(std::nullopt, "[\"a.pes\""), DesignListError);
}

}  // namespace
}  // namespace cli
