#include "platform/embroidery/thread_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"

namespace embroidery {
namespace {

std::size_t characters(const std::string& utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(PrintableThreadText, KeepsPrintableTextAndDropsWhatIsNot) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"Light Blue", "Light Blue"},
      {"Crème brûlée 1234", "Crème brûlée 1234"},
      {"  Red \t\r\n", "Red"},
      {"Red\x01\x02Green", "Red Green"},
      {"a\x7F"
       "b\xC2\x85"
       "c",
       "a b c"},                       // DEL and the C1 control NEL
      {"ok\xFF\xC3(\xE2\x82", "ok("},  // stray and cut-off UTF-8 bytes
      {"\xC0\xAF\xED\xA0\x80x", "x"},  // an overlong form and a surrogate
      {std::string("\0\0\0", 3), ""},
      {std::string(200, 'x'), std::string(kMaxThreadTextCharacters, 'x')},
      {std::string(63, 'x') + "  y", std::string(63, 'x')},  // no space at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(printable_thread_text(c.text), c.expected);
  }
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "é";
  EXPECT_EQ(characters(printable_thread_text(accents)), kMaxThreadTextCharacters);
}

// A thread named by 3 KB of binary, as a damaged file can give one, comes back from every format
// that stores thread texts as short printable text.
TEST(PrintableThreadText, EveryFormatWithThreadTextsWritesThemPrintable) {
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary.push_back(static_cast<char>(i * 37 % 256));
  Pattern pattern;
  pattern.add(0, 0);
  pattern.add(10, 10);
  pattern.end();
  pattern.threadlist = {PatternThread{0x123456, binary, binary, binary, binary}};
  for (const char* format : {"PES", "VP3", "GCODE", "DST"}) {
    SCOPED_TRACE(format);
    const std::vector<std::uint8_t> bytes = write_bytes_as(format, pattern);
    EXPECT_LT(bytes.size(), 4096u + 4 * 4 * kMaxThreadTextCharacters);
    const Pattern back = read_bytes_as(format, bytes);
    ASSERT_FALSE(back.threadlist.empty());
    for (const PatternThread& thread : back.threadlist) {
      for (const std::string* text :
           {&thread.description, &thread.catalog_number, &thread.brand, &thread.chart}) {
        EXPECT_LE(characters(*text), kMaxThreadTextCharacters);
        for (const char c : *text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << *text;
      }
    }
  }
}

}  // namespace
}  // namespace embroidery
