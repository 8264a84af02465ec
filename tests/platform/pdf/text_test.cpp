/*
 * Tests the text layer: converting UTF-8 to CP1252, measuring string widths in the standard fonts,
 * splitting text into standard and fallback runs, looking up font names and style variants, and
 * parsing hex colours. Most tests loop over a table of cases and use SCOPED_TRACE to label any
 * failure with the case that caused it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pdf/color.h"
#include "platform/pdf/cp1252.h"
#include "platform/pdf/fallback_font.h"
#include "platform/pdf/pdf_error.h"
#include "platform/pdf/standard_font.h"
#include "platform/pdf/text_metrics.h"

namespace pdf {
namespace {

TEST(Cp1252, ConvertsUtf8AndReplacesWhatItCannotShow) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string expected;
  };
  // Every byte of an invalid sequence becomes one '?'. For example, the cut-short case loses two
  // bytes to two '?' marks, and the surrogate case loses three.
  const Case cases[] = {
      {"ASCII unchanged", "Hello, World! 123", "Hello, World! 123"},
      {"copyright sign", "\xC2\xA9 Studio", "\xA9 Studio"},
      {"Latin-1 letters", "\xC3\xA9\xC3\xBF\xC3\x80", "\xE9\xFF\xC0"},
      {"CP1252 extras", "\xE2\x82\xAC \xC5\x92 \xE2\x80\x9C\xE2\x80\x9D \xE2\x84\xA2",
       "\x80 \x8C \x93\x94 \x99"},
      {"no-break space stays",
       "a\xC2\xA0"
       "b",
       "a\xA0"
       "b"},
      {"outside CP1252", "\xE4\xB8\xAD \xF0\x9F\x98\x80", "? ?"},
      {"C1 controls are not the CP1252 letters", "\xC2\x80\xC2\x81", "??"},
      {"NUL cannot travel in a C string", std::string("a\0b", 3), "a?b"},
      {"lone continuation byte",
       "a\x80"
       "b",
       "a?b"},
      {"cut-short sequence", "a\xE2\x82", "a??"},
      {"overlong form", "\xC0\xAF", "??"},
      {"surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(utf8_to_cp1252(test.utf8), test.expected);
  }
}

TEST(TextMetrics, MeasuresWithTheAdobeWidths) {
  struct Case {
    std::string text;
    StandardFont font;
    int units;  // sum of AFM widths
  };
  const Case cases[] = {
      {"Hello", StandardFont::helvetica, 2278},
      {"Hello", StandardFont::helvetica_bold, 2445},
      {"Hello", StandardFont::helvetica_oblique, 2278},
      {"Hello", StandardFont::helvetica_bold_oblique, 2445},
      {"\xC2\xA9 2024 Example", StandardFont::helvetica, 7407},
      {"\xC2\xA9 2024 Example", StandardFont::helvetica_bold, 7630},
      {"\xC2\xB5", StandardFont::helvetica, 556},           // mu as PDF readers have it
      {"\xC2\xAD", StandardFont::helvetica, 333},           // soft hyphen shows as a hyphen
      {"\xE2\x82\xAC", StandardFont::helvetica_bold, 556},  // euro
      {"", StandardFont::helvetica, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text + " in " + font_name(test.font));
    // Widths are 1/1000 of the font size per unit, so at size 10 a width is units / 100; for
    // example, 2278 gives 22.78.
    EXPECT_DOUBLE_EQ(string_width(test.text, test.font, 10.0), test.units / 100.0);
  }
  // Looking a font up by its name gives the same width as the enum: 2445 units at 12 pt is 29.34.
  EXPECT_DOUBLE_EQ(string_width("Hello", "Helvetica-Bold", 12.0), 2445 * 12.0 / 1000);
  // A name outside the Helvetica family throws instead of falling back.
  EXPECT_THROW(string_width("Hello", "Times-Roman", 12.0), PdfError);
}

// Characters CP1252 lacks are measured in the fallback font, whose CJK glyphs are a full em wide;
// what no font holds stays with the standard font, as '?'.
TEST(TextMetrics, CharactersTheStandardFontsLackGoToTheFallbackFont) {
  // The remaining checks need the fallback font, so the test stops here when it cannot be loaded.
  ASSERT_NE(FallbackFont::instance(), nullptr) << "fonts-wqy-microhei is not installed";
  const std::string cherry = "\xE6\xA1\x9C";     // U+685C, CJK
  const std::string zhe = "\xD0\x96";            // U+0416, Cyrillic
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, beyond what libharu can draw
  const std::string mixed = "ab" + cherry + cherry + " " + zhe + emoji + "\xC3\xA9";
  const std::vector<TextRun> runs = text_runs(mixed);
  // Five runs are expected: plain ASCII, the CJK pair, the space back in the standard font, the
  // Cyrillic letter, and the emoji together with the accented letter.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "ab");
  EXPECT_FALSE(runs[0].fallback);
  EXPECT_EQ(runs[1].text, cherry + cherry);
  EXPECT_TRUE(runs[1].fallback);
  EXPECT_EQ(runs[2].text, " ");
  EXPECT_EQ(runs[3].text, zhe);
  EXPECT_TRUE(runs[3].fallback);
  EXPECT_EQ(runs[4].text, emoji + "\xC3\xA9");
  EXPECT_FALSE(runs[4].fallback);
  EXPECT_EQ(text_runs("plain text").size(), 1u);

  // Each CJK glyph is a full em, 10 pt at size 10, so two of them make 20.
  EXPECT_DOUBLE_EQ(string_width(cherry + cherry, StandardFont::helvetica, 10.0), 20.0);
  // In bold, "a" is 556 units, which is 5.56 at size 10; the CJK glyph adds a full em.
  EXPECT_DOUBLE_EQ(string_width("a" + cherry, StandardFont::helvetica_bold, 10.0), 5.56 + 10.0);
  // The fallback advance is also in thousandths of an em, so it scales by 10 / 1000 the same way.
  EXPECT_DOUBLE_EQ(string_width(zhe, StandardFont::helvetica, 10.0),
                   FallbackFont::instance()->advance(0x416) / 100.0);
}

TEST(StandardFont, NamesAndStyleCombinations) {
  EXPECT_EQ(find_font("Helvetica-BoldOblique"), StandardFont::helvetica_bold_oblique);
  // Name lookup is case-sensitive.
  EXPECT_EQ(find_font("helvetica"), std::nullopt);
  EXPECT_STREQ(font_name(StandardFont::helvetica_oblique), "Helvetica-Oblique");
  // The two flags only add bold or oblique; passing false leaves a style the font already has.
  EXPECT_EQ(font_with(StandardFont::helvetica, true, true), StandardFont::helvetica_bold_oblique);
  EXPECT_EQ(font_with(StandardFont::helvetica_bold, false, true),
            StandardFont::helvetica_bold_oblique);
  EXPECT_EQ(font_with(StandardFont::helvetica_oblique, false, false),
            StandardFont::helvetica_oblique);
}

TEST(HexColor, ReadsOnlyHashAndSixHexDigits) {
  EXPECT_EQ(parse_hex_color("#D3D3D3"), kLightGrey);
  EXPECT_EQ(parse_hex_color("#ff0080"), rgb8(255, 0, 128));
  EXPECT_EQ(parse_hex_color("#000000"), kBlack);
  // Rejected inputs include an empty string, a missing hash, a wrong number of digits, a non-hex
  // character, surrounding whitespace, a colour name and a sign.
  for (const char* text : {"", "#", "D3D3D3", "#D3D3D", "#D3D3D3F", "#GGGGGG", " #D3D3D3",
                           "#D3D3D3 ", "red", "#-12345"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_hex_color(text), std::nullopt);
  }
}

}  // namespace
}  // namespace pdf
