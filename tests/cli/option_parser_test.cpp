// The parser's value rules, checked on the backend's own option table (what each option ends
// up holding); how the process reacts to parse errors is checked on the real executable.

#include "cli/option_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/backend_options.h"
#include "cli/number_literals.h"

namespace cli {
namespace {

// Builds a fresh backend parser for each call, so no state carries from one case to the next. The
// argument list holds no program name.
ParseResult parse(std::vector<std::string> arguments) {
  return make_backend_option_parser("stitchworks").parse(arguments);
}

// The arguments, the option to read back, and its expected text; std::nullopt means the option
// ended up with no value at all.
struct ValueCase {
  std::vector<std::string> arguments;
  std::string option;
  std::optional<std::string> value;
};

TEST(OptionParser, ReadsValuesByTheCommandLineConventions) {
  // Only the first "=" splits name from value. A unique prefix names the full option, but an exact
  // name wins over longer names it prefixes. A repeated option keeps its last value. A dash-led
  // value is taken when it is a negative number or contains a blank, and a lone "--" makes the
  // next argument a value. Options not given show their defaults, and --files and --separate_files
  // have none.
  const ValueCase cases[] = {
      {{"--action", "x", "--output_path", "a"}, "--output_path", "a"},
      {{"--action", "x", "--output_path=a=b"},
       "--output_path",
       "a=b"},                                                     // only the first "=" splits
      {{"--action", "x", "--output_path="}, "--output_path", ""},  // an empty value
      {{"--action", "x", "--output_path", ""}, "--output_path", ""},
      {{"--action", "x", "--output_p", "a"}, "--output_path", "a"},  // unique prefix
      {{"--action", "x", "--output_p=a"}, "--output_path", "a"},
      {{"--action", "x", "--files", "f"}, "--files", "f"},  // exact name beats longer names
      {{"--action", "x", "--files_l", "l"}, "--files_list", "l"},
      {{"--action", "x", "--output_dir", "1", "--output_dir", "2"},
       "--output_dir",
       "2"},  // last wins
      {{"--action", "x", "--copyright_message", "-5"},
       "--copyright_message",
       "-5"},  // negative number
      {{"--action", "x", "--copyright_message", "-1.5"}, "--copyright_message", "-1.5"},
      {{"--action", "x", "--copyright_message", "-.5"}, "--copyright_message", "-.5"},
      {{"--action", "x", "--copyright_message", "-- (c) 2024"},
       "--copyright_message",
       "-- (c) 2024"},  // blank
      {{"--action", "x", "--copyright_message", "--", "--logo_path"},
       "--copyright_message",
       "--logo_path"},
      {{"--action", "x"}, "--output_dir", ""},  // defaults
      {{"--action", "x"}, "--file_naming_pattern", "{original_name}_{format}"},
      {{"--action", "x"}, "--pdf_filename_pattern", "{original_name}_spec.pdf"},
      {{"--action", "x"}, "--pdf_layout", "landscape"},
      {{"--action", "x"}, "--overwrite_existing", "false"},
      {{"--action", "x"}, "--pdf_include_summary", "true"},
      {{"--action", "x"}, "--files", std::nullopt},  // no default: no value
      {{"--action", "x"}, "--separate_files", std::nullopt},
  };
  for (const ValueCase& test_case : cases) {
    SCOPED_TRACE(::testing::PrintToString(test_case.arguments));
    const ParseResult result = parse(test_case.arguments);
    // Stops this case if the parse did not give options, printing the parser's error text.
    ASSERT_EQ(result.kind, ParseResult::Kind::kOptions) << result.error;
    EXPECT_EQ(result.options.text(test_case.option), test_case.value);
  }
}

// The negative-number rule is narrower than parse_real_number: "-1." and "-1e5" are refused here,
// although "5." and exponents are accepted by the real-number literal rules.
TEST(OptionParser, TakesNoOtherDashedTextThanANegativeNumberAsAValue) {
  for (const char* dashed : {"-1.", "-1e5", "-5x", "-1.2.3", "-x1"}) {
    SCOPED_TRACE(dashed);
    EXPECT_NE(parse({"--action", "x", "--copyright_message", dashed}).kind,
              ParseResult::Kind::kOptions);
  }
}

TEST(OptionParser, NumberOptionsFollowTheLiteralRules) {
  // A sign, surrounding blanks, underscores between digits and leading zeros are all accepted.
  // With no value given, the defaults are 700 for the speed and 1.0 for the bobbin ratio.
  const std::pair<std::string, long long> speeds[] = {{"700", 700},    {"+5", 5},  {" 7 ", 7},
                                                      {"1_000", 1000}, {"-3", -3}, {"007", 7}};
  for (const auto& [text, value] : speeds) {
    SCOPED_TRACE(text);
    const ParseResult result = parse({"--action", "x", "--pdf_machine_speed", text});
    ASSERT_EQ(result.kind, ParseResult::Kind::kOptions) << result.error;
    EXPECT_EQ(result.options.whole_number("--pdf_machine_speed"), value);
  }
  EXPECT_EQ(parse({"--action", "x"}).options.whole_number("--pdf_machine_speed"), 700);
  EXPECT_EQ(parse({"--action", "x"}).options.real_number("--pdf_bobbin_ratio"), 1.0);
  EXPECT_EQ(parse({"--action", "x", "--pdf_bobbin_ratio", "-1.5"})
                .options.real_number("--pdf_bobbin_ratio"),
            -1.5);
  EXPECT_EQ(parse({"--action", "x", "--pdf_bobbin_ratio", "100"})
                .options.real_number("--pdf_bobbin_ratio"),
            100);
  // The ratio refuses every non-finite value, including "1e309", which overflows to infinity. It
  // also refuses values above 100: "100" passes and "100.001" does not, while -1.5 passes.
  for (const char* refused : {"inf", "-inf", "Infinity", "nan", "1e309", "-1e309", "100.001"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(parse({"--action", "x", std::string("--pdf_bobbin_ratio=") + refused}).kind,
              ParseResult::Kind::kError);
  }
}

TEST(NumberLiterals, WholeNumbers) {
  // An underscore may only sit between two digits, one at a time. A fraction, hex, exponent, lone
  // or doubled sign, inner blank, or a value past 9,223,372,036,854,775,807 gives no number.
  for (const char* bad : {"", " ", "12.5", "3.0", "0x10", "1e3", "abc", "1_", "_1", "1__0", "+",
                          "--1", "5 5", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_whole_number(bad), std::nullopt);
  }
  EXPECT_EQ(parse_whole_number("\xC2\xA0"
                               "42\t"),
            42);  // any white space around
}

TEST(NumberLiterals, RealNumbers) {
  // A leading or trailing dot is allowed, the exponent takes either letter case, and underscores
  // may split exponent digits, so "1e1_0" is 1e10.
  const std::pair<const char*, double> good[] = {
      {"1.0", 1.0}, {" 1.5 ", 1.5},     {"1_0.5", 10.5}, {".5", 0.5},    {"5.", 5.0},
      {"+2", 2.0},  {"-1.5e2", -150.0}, {"1E-1", 0.1},   {"1e1_0", 1e10}};
  for (const auto& [text, value] : good) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parse_real_number(text), value);
  }
  // This function accepts nan and infinity spellings, and 1e400 overflows to infinity instead of
  // failing. The refusals in NumberOptionsFollowTheLiteralRules therefore come from the option
  // layer.
  EXPECT_TRUE(std::isnan(*parse_real_number("nan")));
  EXPECT_TRUE(std::isnan(*parse_real_number("-NaN")));
  EXPECT_EQ(parse_real_number("inf"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_real_number("-Infinity"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(parse_real_number("1e400"), std::numeric_limits<double>::infinity());
  // A dot alone, a comma as decimal mark, a hex float, a bare exponent, a second dot, an
  // underscore after the dot, a nan payload, a partial "inf" spelling or an inner blank each give
  // nullopt.
  for (const char* bad :
       {"", ".", "abc", "1,5", "0x1p3", "1e", "1.5.2", "1._5", "nan(1)", "infin", "1 .5"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_real_number(bad), std::nullopt);
  }
}

TEST(TextSwitch, IsOnOnlyForTrueInAnyLetterCase) {
  for (const char* on : {"true", "TRUE", "True", "tRuE"})
    EXPECT_TRUE(is_switch_on(std::string(on))) << on;
  // Blanks around "true" are not trimmed, so " true" is off, and an absent value is off too.
  for (const char* off : {"false", "yes", "1", "on", "", " true", "truee"}) {
    EXPECT_FALSE(is_switch_on(std::string(off))) << off;
  }
  EXPECT_FALSE(is_switch_on(std::nullopt));
}

TEST(BackendOptions, SwitchesAndSettingsReachTheirFields) {
  // "yes" leaves separate_files off, because only "true" counts. Unnamed switches take their
  // defaults: summary on, overwrite off, speed 700.
  const ParseResult parsed =
      parse({"--action", "generate_pdf", "--overwrite_existing", "TRUE", "--separate_files", "yes",
             "--pdf_include_color_charts", "false", "--logo_path", "logo.png"});
  ASSERT_EQ(parsed.kind, ParseResult::Kind::kOptions);
  const BackendOptions options = backend_options_from(parsed.options);
  EXPECT_EQ(options.action, "generate_pdf");
  EXPECT_TRUE(options.overwrite_existing);
  EXPECT_FALSE(options.separate_files);
  EXPECT_FALSE(options.pdf_include_color_charts);
  EXPECT_TRUE(options.pdf_include_summary);
  EXPECT_FALSE(options.pdf_overwrite_files);
  EXPECT_EQ(options.logo_path, "logo.png");
  EXPECT_EQ(options.copyright_message, std::nullopt);
  EXPECT_EQ(options.output_path, std::nullopt);
  EXPECT_EQ(options.pdf_machine_speed, 700);
}

// The shop-floor extras are off unless asked for, so a caller that does not know them gets the
// sheets it always got.
TEST(BackendOptions, ShopFloorExtrasAreOffUnlessAskedFor) {
  // Prepends the action, parses, and maps the result through backend_options_from and
  // spec_sheet_settings_from. It uses EXPECT because ASSERT cannot be used in a lambda that
  // returns a value.
  const auto settings_for = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--action", "generate_pdf"});
    const ParseResult parsed = parse(arguments);
    EXPECT_EQ(parsed.kind, ParseResult::Kind::kOptions) << parsed.error;
    return spec_sheet_settings_from(backend_options_from(parsed.options));
  };
  const analysis::SpecSheetSettings plain = settings_for({});
  EXPECT_FALSE(plain.include_sewing_order);
  EXPECT_FALSE(plain.include_placement_template);
  EXPECT_FALSE(plain.include_summary_totals);
  const analysis::SpecSheetSettings asked =
      settings_for({"--pdf_sewing_order", "true", "--pdf_placement_template", "TRUE",
                    "--pdf_summary_totals", "True"});
  EXPECT_TRUE(asked.include_sewing_order);
  EXPECT_TRUE(asked.include_placement_template);
  EXPECT_TRUE(asked.include_summary_totals);
  EXPECT_FALSE(settings_for({"--pdf_sewing_order", "yes"}).include_sewing_order);
}

}  // namespace
}  // namespace cli
