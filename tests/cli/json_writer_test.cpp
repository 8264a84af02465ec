#include "cli/json_writer.h"

#include <gtest/gtest.h>

#include <limits>

namespace cli {
namespace {

using nlohmann::ordered_json;

// A label for the trace, the UTF-8 input, and the exact quoted text expected, quotation marks
// included.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string written;
};

TEST(JsonQuoted, EscapesTextByTheProtocolRules) {
  const EscapeCase cases[] = {
      {"plain ASCII and solidus unchanged", "a/b c~", R"("a/b c~")"},
      {"quotation mark and backslash", "say \"hi\" C:\\x", R"("say \"hi\" C:\\x")"},
      {"named control escapes", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {"other controls and DEL as \\u00XX", std::string("\x00\x01\x1f\x7f", 4),
       R"("\u0000\u0001\u001f\u007f")"},
      {"e acute in lower-case hex", "caf\xC3\xA9", R"("caf\u00e9")"},
      {"three-byte character", "\xE2\x82\xAC", R"("\u20ac")"},
      {"beyond U+FFFF as a surrogate pair", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
      {"largest code point", "\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
      {"stray byte",
       "a\xFF"
       "b",
       R"("a\ufffdb")"},
      {"truncated sequence: one replacement per byte", "\xE2\x82", R"("\ufffd\ufffd")"},
      {"overlong encoding", "\xC0\xAF", R"("\ufffd\ufffd")"},
      {"encoded surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
  };
  for (const EscapeCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(json_quoted(test_case.text), test_case.written);
  }
}

TEST(WriteJson, UsesCommaBlankAndColonBlankAndKeepsMemberOrder) {
  ordered_json document;
  document["zebra"] = 1;
  document["apple"] = ordered_json::array({true, false, nullptr, "x"});
  document["empty_object"] = ordered_json::object();
  document["empty_array"] = ordered_json::array();
  // The uint64 maximum is written digit for digit, so unsigned values never pass through a signed
  // or floating type on the way out.
  document["nested"] = {{"b", -5}, {"a", std::numeric_limits<std::uint64_t>::max()}};
  EXPECT_EQ(
      write_json(document),
      R"({"zebra": 1, "apple": [true, false, null, "x"], "empty_object": {}, "empty_array": [], )"
      R"("nested": {"b": -5, "a": 18446744073709551615}})");
}

TEST(WriteJson, MemberNamesAreEscapedLikeTexts) {
  ordered_json document;
  document["r\xC3\xA9sum\xC3\xA9\n"] = "ok";
  EXPECT_EQ(write_json(document), R"({"r\u00e9sum\u00e9\n": "ok"})");
}

TEST(WriteJson, RealNumbersUseShortestRoundTripDigits) {
  // Whole-valued doubles keep ".0" so they still read back as reals. 1e15 is written in full, but
  // 1e16 switches to an exponent with a sign and at least two digits, as in 1.5e-05. Infinity has
  // no JSON form and becomes null.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {1.5e-5, "1.5e-05"},
      {0.0001, "0.0001"},
      {123.456, "123.456"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, written] : cases) {
    SCOPED_TRACE(written);
    EXPECT_EQ(write_json(ordered_json(value)), written);
  }
}

}  // namespace
}  // namespace cli
