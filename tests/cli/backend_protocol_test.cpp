// The backend as the desktop front-end sees it: arguments in; exit status, standard output lines
// and standard error out. Runs the real executable.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/backend_process.h"

namespace cli {
namespace {

using nlohmann::ordered_json;

// arguments_for swaps only the first occurrence of this text in each argument for the scratch
// path, so "{dir}/mixed.txt" becomes the scratch path followed by "/mixed.txt".
constexpr const char* kScratchPlaceholder = "{dir}";
// An expected line ending in these three characters matches any actual line that begins with the
// text before them, so details and error texts can be left partly unchecked.
constexpr const char* kPrefixMarker = "...";
// Progress lines are this text followed directly by a JSON object; the test strips it before
// checking that the rest parses.
constexpr const char* kProgressPrefix = "PROGRESS:";

// A batch with no files still reports one progress line, with total 0 and percentage 0, before its
// result line.
const std::string kEmptyBatchProgress =
    R"(PROGRESS:{"current": 0, "total": 0, "percentage": 0, "message": "Batch processing complete."})";
// The success result for an empty batch: all four outcome lists are present and empty.
const std::string kEmptyBatchSuccess =
    R"({"success": true, "results": {"successful": [], "failed": [], "skipped": [], "warnings": []}})";
// Ends in the prefix marker, so only the text up to the opening quote of "details" is compared.
const std::string kNoTargetFormats =
    R"({"success": false, "error": "Batch conversion error: No target formats provided.", "details": "...)";
const std::string kUnknownAction = R"({"success": false, "error": "Unknown action"})";
// A failed PDF job reports under "message", not "error" as the batch and unknown-action failures
// do.
const std::string kPdfFailed = R"({"success": false, "message": "PDF generation failed."})";

std::string progress(int current, int total, int percentage, const std::string& message) {
  return "PROGRESS:{\"current\": " + std::to_string(current) +
         ", \"total\": " + std::to_string(total) +
         ", \"percentage\": " + std::to_string(percentage) + ", \"message\": \"" + message + "\"}";
}

// Input names are bare file names in the scratch directory, so a progress message names them the
// same whether it shows the path as given or its last component; none of them exists.
struct ProtocolCase {
  // Becomes the generated test's name through the INSTANTIATE_TEST_SUITE_P lambda, so it may hold
  // only letters, digits and underscores, and must differ from every other case's name.
  std::string name;
  std::vector<std::string> arguments;  // "{dir}" stands for the scratch directory
  // The status the process must exit with; 0 here also covers batches whose conversions all fail.
  int exit_status;
  // Compared line for line after the count is checked, in the order the backend writes them.
  std::vector<std::string> output_lines;  // exact, except that a line ending in "..." is a prefix
};

// Percentages are current*100/total rounded down, so 1 of 3 gives 33 and 2 of 3 gives 66. The
// total counts one task per input and target format: one input with "dst, pes" gives 2. The inputs
// never exist, so their conversions end in "failed" while the status stays 0.
const std::vector<ProtocolCase> kProtocolCases = {
    {"EmptyBatchSucceedsAfterOneProgressLine",
     {"--action", "convert_batch", "--target_format", "DST"},
     0,
     {kEmptyBatchProgress, kEmptyBatchSuccess}},
    {"PrefixOfAnOptionNameIsAccepted",
     {"--act", "convert_batch", "--target_formats", "DST", "--output_d", "{dir}"},
     0,
     {kEmptyBatchProgress, kEmptyBatchSuccess}},
    {"EqualsFormAndLastValueWins",
     {"--action=generate_pdf", "--target_formats=DST", "--action=convert_batch"},
     0,
     {kEmptyBatchProgress, kEmptyBatchSuccess}},
    {"NoTargetFormatsIsABatchFailureWithoutProgress",
     {"--action", "convert_batch"},
     1,
     {kNoTargetFormats}},
    {"TargetFormatsNumberGivesNoFormats",
     {"--action", "convert_batch", "--target_formats", "5"},
     1,
     {kNoTargetFormats}},
    {"TargetFormatsObjectGivesNoFormats",
     {"--action", "convert_batch", "--target_formats", "{}"},
     1,
     {kNoTargetFormats}},
    {"TargetFormatsTrueGivesNoFormats",
     {"--action", "convert_batch", "--target_formats", "true"},
     1,
     {kNoTargetFormats}},
    {"TargetFormatsNullGivesNoFormats",
     {"--action", "convert_batch", "--target_formats", "null"},
     1,
     {kNoTargetFormats}},
    {"TargetFormatsCommaListIsSplitAndTrimmed",
     {"--action", "convert_batch", "--files", R"(["rose.pes"])", "--target_formats", "dst, pes"},
     0,
     {progress(0, 2, 0, "Converting rose.pes -> DST"),
      progress(1, 2, 50, "Converting rose.pes -> PES"),
      progress(2, 2, 100, "Batch processing complete."),
      R"({"success": true, "results": {"successful": [], "failed": [["rose.pes", ...)"}},
    {"TargetFormatsJsonTextIsOneFormat",
     {"--action", "convert_batch", "--files", R"(["rose.pes"])", "--target_formats", R"("PES")"},
     0,
     {progress(0, 1, 0, "Converting rose.pes -> PES"),
      progress(1, 1, 100, "Batch processing complete."), R"({"success": true, ...)"}},
    {"EmptyTargetFormatsFallsBackToTargetFormat",
     {"--action", "convert_batch", "--files", R"(["rose.pes"])", "--target_formats", "",
      "--target_format", "PES"},
     0,
     {progress(0, 1, 0, "Converting rose.pes -> PES"),
      progress(1, 1, 100, "Batch processing complete."), R"({"success": true, ...)"}},
    {"TargetFormatsWinsOverTargetFormat",
     {"--action", "convert_batch", "--files", R"(["rose.pes"])", "--target_formats", "DST",
      "--target_format", "PES"},
     0,
     {progress(0, 1, 0, "Converting rose.pes -> DST"),
      progress(1, 1, 100, "Batch processing complete."), R"({"success": true, ...)"}},
    {"TargetFormatIsNotSplitAtCommas",
     {"--action", "convert_batch", "--files", R"(["rose.pes"])", "--target_format", "DST,PES"},
     0,
     {progress(0, 1, 0, "Converting rose.pes -> DST,PES"),
      progress(1, 1, 100, "Batch processing complete."), R"({"success": true, ...)"}},
    {"ListFileWinsOverFilesAndIsTrimmedInOrder",
     {"--action", "convert_batch", "--files_list", "{dir}/mixed.txt", "--files", R"(["json.pes"])",
      "--target_format", "DST"},
     0,
     {progress(0, 3, 0, "Converting a.pes -> DST"), progress(1, 3, 33, "Converting b c.pes -> DST"),
      progress(2, 3, 66, "Converting d.pes -> DST"),
      progress(3, 3, 100, "Batch processing complete."), R"({"success": true, ...)"}},
    {"NonAsciiAndLineBreaksAreEscaped",
     {"--action", "convert_batch", "--files", "[\"caf\xC3\xA9\\n\xF0\x9F\x98\x80.pes\"]",
      "--target_format", "DST"},
     0,
     {progress(0, 1, 0, "Converting caf\\u00e9\\n\\ud83d\\ude00.pes -> DST"),
      progress(1, 1, 100, "Batch processing complete."),
      R"({"success": true, "results": {"successful": [], "failed": [["caf\u00e9\n\ud83d\ude00.pes", ...)"}},
    {"InvalidUtf8InAnOptionBecomesReplacementCharacters",
     {"--action", "convert_batch", "--files", R"(["rose.pes"])", "--target_format", "\xFF\xC3"},
     0,
     {progress(0, 1, 0, "Converting rose.pes -> \\ufffd\\ufffd"),
      progress(1, 1, 100, "Batch processing complete."), R"({"success": true, ...)"}},
    {"ActionIsCaseSensitive", {"--action", "Convert_Batch"}, 1, {kUnknownAction}},
    {"InvalidUtf8ActionIsUnknown", {"--action", "\xE9"}, 1, {kUnknownAction}},
    {"MalformedFilesIsFatalEvenForAnUnknownAction",
     {"--action", "no_such_action", "--files", "[not json"},
     1,
     {R"({"success": false, "error": "Fatal error: --files is not valid JSON: ...)"}},
    {"FilesThatIsNotAnArrayIsFatal",
     {"--action", "convert_batch", "--target_format", "DST", "--files", R"({"a.pes": 1})"},
     1,
     {R"({"success": false, "error": "Fatal error: --files must be a JSON array of file paths, not an object", "details": "...)"}},
    {"FilesWithANonTextElementIsFatal",
     {"--action", "generate_pdf", "--files", R"(["a.pes", 7])"},
     1,
     {R"({"success": false, "error": "Fatal error: --files must be a JSON array of file paths, but element 1 is a number", ...)"}},
    {"FilesWithInvalidUtf8IsFatalAndStaysAscii",
     {"--action", "convert_batch", "--files", "[\"\xFF\"]"},
     1,
     {R"({"success": false, "error": "Fatal error: --files is not valid JSON: ...)"}},
    {"MissingListFileIsFatal",
     {"--action", "convert_batch", "--files_list", "{dir}/absent.txt"},
     1,
     {R"({"success": false, "error": "Fatal error: Cannot open the file list '...)"}},
    {"DirectoryAsListFileIsFatal",
     {"--action", "generate_pdf", "--files_list", "{dir}"},
     1,
     {R"({"success": false, "error": "Fatal error: The file list '...)"}},
    {"ListFileThatIsNotUtf8IsFatal",
     {"--action", "generate_pdf", "--files_list", "{dir}/latin1.txt"},
     1,
     {R"({"success": false, "error": "Fatal error: The file list '...)"}},
};

// gtest prints a parameter through a PrintTo found by argument lookup; this one shows just the
// case name in failure messages instead of a dump of the struct's bytes.
void PrintTo(const ProtocolCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

// For example, the expected line {"success": true, ... matches any actual line that starts with
// {"success": true, followed by a space.
bool line_matches(const std::string& expected, const std::string& actual) {
  if (expected.ends_with(kPrefixMarker)) {
    // Drops the three marker characters from the expected text and keeps the rest as the required
    // prefix.
    return actual.starts_with(
        expected.substr(0, expected.size() - std::string(kPrefixMarker).size()));
  }
  // Without the marker, the lines must match byte for byte.
  return actual == expected;
}

bool is_pure_ascii(const std::string& text) {
  // The cast matters: where char is signed, the bytes 0x80 to 0xFF read as negative and would
  // never compare as at least 0x80.
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// gtest builds a new fixture for each parameter, so every case gets its own empty scratch
// directory holding only the two list files.
class BackendProtocol : public ::testing::TestWithParam<ProtocolCase> {
 protected:
  void SetUp() override {
    // Holds CRLF line ends, an empty line, a line of only spaces and a tab, a lone CR between "b
    // c.pes" and "d.pes", and trailing blanks. ListFileWinsOverFilesAndIsTrimmedInOrder expects
    // exactly a.pes, "b c.pes" and d.pes from it, in that order.
    scratch_.write_file("mixed.txt", "  a.pes  \r\n\r\n   \t\r\nb c.pes\rd.pes\n\n  ");
    // The single byte 0xE9 followed by '.' is not a valid UTF-8 sequence, which
    // ListFileThatIsNotUtf8IsFatal relies on.
    scratch_.write_file("latin1.txt", "caf\xE9.pes\n");
  }

  std::vector<std::string> arguments_for(const ProtocolCase& test_case) const {
    // Works on a copy, so the shared case table keeps its placeholders for every run.
    std::vector<std::string> arguments = test_case.arguments;
    for (std::string& argument : arguments) {
      const std::size_t at = argument.find(kScratchPlaceholder);
      if (at != std::string::npos) {
        // Only the placeholder's own length is replaced, so any text after it, such as
        // "/absent.txt", stays appended to the scratch path.
        argument.replace(at, std::string(kScratchPlaceholder).size(), scratch_.path().string());
      }
    }
    return arguments;
  }

  // Also the process's working directory, so bare input names such as rose.pes resolve inside it,
  // where no such file exists.
  ScratchDirectory scratch_;
};

TEST_P(BackendProtocol, ExitStatusAndEveryOutputLine) {
  const ProtocolCase& test_case = GetParam();
  const BackendRun run = run_backend_process(arguments_for(test_case), scratch_.path());
  // Standard error is printed on a mismatch, since it is where a crash or parser message would
  // show.
  EXPECT_EQ(run.exit_status, test_case.exit_status) << run.standard_error;

  const std::vector<std::string> lines = run.output_lines();
  // ASSERT rather than EXPECT, so the loop below never indexes past the end of either vector.
  ASSERT_EQ(lines.size(), test_case.output_lines.size()) << run.standard_output;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_TRUE(line_matches(test_case.output_lines[i], lines[i])) << lines[i];
    // Whatever the inputs held, each line is pure ASCII and one whole JSON document.
    EXPECT_TRUE(is_pure_ascii(lines[i]));
    // The prefix is removed from a copy, so the message above still shows the line as written.
    std::string json_text = lines[i];
    if (json_text.starts_with(kProgressPrefix))
      json_text.erase(0, std::string(kProgressPrefix).size());
    // accept only checks the text and throws nothing, so one bad line fails the test without
    // ending it.
    EXPECT_TRUE(ordered_json::accept(json_text)) << lines[i];
  }
  // Output is either empty or ends with a line feed; output_lines does not count that final line
  // end as an extra line.
  EXPECT_TRUE(run.standard_output.empty() || run.standard_output.back() == '\n');
  // In every protocol case the backend writes nothing to standard error, failures included.
  EXPECT_EQ(run.standard_error, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BackendProtocol, ::testing::ValuesIn(kProtocolCases),
                         [](const auto& info) { return info.param.name; });

// Options the parser rejects: nothing on standard output, the usage and one error line on
// standard error, status 2.
struct ParseErrorCase {
  std::string name;
  std::vector<std::string> arguments;
  std::string error_line;
};

// Each expected text is the last line of standard error. In AmbiguousPrefixBeatsHelp, --pdf_o
// matches a single option, but --pdf_i matches two, and that error is reported although --help
// comes first.
const std::vector<ParseErrorCase> kParseErrorCases = {
    {"ActionMissing", {}, "stitchworks: error: the following arguments are required: --action"},
    {"ActionMissingAmongOthers",
     {"--target_format", "DST"},
     "stitchworks: error: the following arguments are required: --action"},
    {"WholeNumberWithFraction",
     {"--action", "generate_pdf", "--pdf_machine_speed", "12.5"},
     "stitchworks: error: argument --pdf_machine_speed: invalid int value: '12.5'"},
    {"HexadecimalWholeNumber",
     {"--action", "generate_pdf", "--pdf_machine_speed", "0x10"},
     "stitchworks: error: argument --pdf_machine_speed: invalid int value: '0x10'"},
    {"RealNumberThatIsText",
     {"--action", "generate_pdf", "--pdf_bobbin_ratio", "abc"},
     "stitchworks: error: argument --pdf_bobbin_ratio: invalid float value: 'abc'"},
    // A bobbin ratio that would print as "inf", "nan" or a number wider than the page.
    {"RealNumberThatIsInfinite",
     {"--action", "generate_pdf", "--pdf_bobbin_ratio", "inf"},
     "stitchworks: error: argument --pdf_bobbin_ratio: invalid float value: 'inf'"},
    {"RealNumberBeyondDouble",
     {"--action", "generate_pdf", "--pdf_bobbin_ratio", "1e309"},
     "stitchworks: error: argument --pdf_bobbin_ratio: invalid float value: '1e309'"},
    {"RealNumberThatIsNotANumber",
     {"--action", "generate_pdf", "--pdf_bobbin_ratio=NaN"},
     "stitchworks: error: argument --pdf_bobbin_ratio: invalid float value: 'NaN'"},
    {"RealNumberThatIsMinusInfinity",
     {"--action", "generate_pdf", "--pdf_bobbin_ratio=-infinity"},
     "stitchworks: error: argument --pdf_bobbin_ratio: invalid float value: '-infinity'"},
    {"BobbinRatioBeyondThePage",
     {"--action", "generate_pdf", "--pdf_bobbin_ratio", "1e308"},
     "stitchworks: error: argument --pdf_bobbin_ratio: invalid float value: '1e308' (at most "
     "100)"},
    {"UnknownOption",
     {"--action", "convert_batch", "--bogus", "1"},
     "stitchworks: error: unrecognized arguments: --bogus 1"},
    {"PositionalArgument",
     {"--action", "convert_batch", "rose.pes"},
     "stitchworks: error: unrecognized arguments: rose.pes"},
    {"ValueMissingAtTheEnd",
     {"--action"},
     "stitchworks: error: argument --action: expected one argument"},
    {"OptionWhereAValueBelongs",
     {"--output_path", "--action", "generate_pdf"},
     "stitchworks: error: argument --output_path: expected one argument"},
    {"AmbiguousPrefix",
     {"--action", "convert_batch", "--file", "x"},
     "stitchworks: error: ambiguous option: --file could match --files, --files_list, "
     "--file_naming_pattern"},
    {"AmbiguousPrefixBeatsHelp",
     {"--help", "--pdf_o", "x", "--pdf_i", "y"},
     "stitchworks: error: ambiguous option: --pdf_i could match --pdf_include_color_charts, "
     "--pdf_include_summary"},
};

// Shows only the case name when gtest prints the parameter.
void PrintTo(const ParseErrorCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class BackendParseError : public ::testing::TestWithParam<ParseErrorCase> {};

TEST_P(BackendParseError, UsageAndErrorOnStandardErrorOnlyWithStatusTwo) {
  const ParseErrorCase& test_case = GetParam();
  // A fresh, empty directory serves only as the working directory; the parse errors do not depend
  // on it.
  const ScratchDirectory scratch;
  const BackendRun run = run_backend_process(test_case.arguments, scratch.path());
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_output, "");
  // The usage text always comes first on standard error, before the error line.
  EXPECT_TRUE(run.standard_error.starts_with("usage: stitchworks [-h] --action ACTION"))
      << run.standard_error;
  // The leading line feed makes the error text a whole last line, not just the end of a longer
  // one.
  EXPECT_TRUE(run.standard_error.ends_with("\n" + test_case.error_line + "\n"))
      << run.standard_error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BackendParseError, ::testing::ValuesIn(kParseErrorCases),
                         [](const auto& info) { return info.param.name; });

TEST(BackendHelp, PrintsUsageDescriptionAndEveryOptionToStandardOutput) {
  const ScratchDirectory scratch;
  // "--he" is a prefix of "--help", so it is accepted the same way as the full name.
  for (const char* help_option : {"--help", "-h", "--he"}) {
    SCOPED_TRACE(help_option);
    // Help wins over a later value error, but not over a missing --action (that is checked last).
    const BackendRun run =
        run_backend_process({help_option, "--pdf_machine_speed", "fast"}, scratch.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    // Help texts are wrapped to the line width; compare with every run of white space as one blank.
    std::string out;
    // Collapses every run of spaces, line feeds and tabs into one space; for example "rate\n
    // (default" becomes "rate (default". Leading white space would still leave one space at the
    // start.
    for (const char c : run.standard_output) {
      const bool blank = c == ' ' || c == '\n' || c == '\t';
      if (!blank)
        out += c;
      else if (out.empty() || out.back() != ' ')
        out += ' ';
    }
    // Standard output begins with the usage text, so the collapsed text starts with it too.
    EXPECT_TRUE(out.starts_with("usage: stitchworks [-h] --action ACTION")) << out;
    EXPECT_NE(out.find("PDF spec sheets"), std::string::npos);
    for (const char* help_text :
         {"Action to perform (e.g., convert_batch, generate_pdf)", "Target format for conversion",
          "Path to logo image for PDF header", "JSON mapping of file paths to per-design notes",
          "Add a sewing-order table (one row per colour stop) after each colour chart (default: "
          "\"false\")",
          "Add a placement template page per design, drawn at true scale (default: \"false\")",
          "Add a Total row to the run sheet summary (default: \"false\")"}) {
      EXPECT_NE(out.find(help_text), std::string::npos) << help_text;
    }
    // Only the default texts are searched for, since the help text before each default may be
    // wrapped differently.
    EXPECT_NE(out.find("(default: 700)"), std::string::npos);
    EXPECT_NE(out.find("bobbin estimation (at most 100) (default: 1.0)"), std::string::npos);
    EXPECT_NE(out.find("(default: \"{original_name}_{format}\")"), std::string::npos);
  }
}

// The output path's parent "blocker" is a regular file, so the PDF cannot be written; the result
// line reports failure but the status stays 0.
TEST(BackendResult, PdfJobThatAnswersFailureStillExitsWithZero) {
  const ScratchDirectory scratch;
  scratch.write_file("blocker", "a regular file where the output directory would have to be");
  const BackendRun run = run_backend_process({"--action", "generate_pdf", "--output_path",
                                              (scratch.path() / "blocker" / "out.pdf").string()},
                                             scratch.path());
  // The status shows only whether the action ran; the job's own failure is reported in the last
  // line alone.
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<std::string> lines = run.output_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), kPdfFailed);
  // Writing i + 1 < size avoids computing size() - 1, and every line before the result must be a
  // progress line.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    EXPECT_TRUE(lines[i].starts_with(kProgressPrefix));
}

// The list has 200,000 CRLF lines and then one name of 1,048,576 'x' characters plus ".pes" with
// no line end. A fatal read error would change the status line, so the lone unknown-action line
// shows the whole list was read without error.
TEST(BackendResult, VeryLongListFileIsReadBeforeTheActionIsLookedAt) {
  const ScratchDirectory scratch;
  constexpr int kListLines = 200000;
  constexpr std::size_t kLongPathLength = 1 << 20;
  std::string list;
  for (int i = 0; i < kListLines; ++i) list += "design_" + std::to_string(i) + ".pes\r\n";
  list += std::string(kLongPathLength, 'x') + ".pes";
  const auto list_file = scratch.write_file("long.txt", list);
  const BackendRun run = run_backend_process(
      {"--action", "no_such_action", "--files_list", list_file.string()}, scratch.path());
  EXPECT_EQ(run.exit_status, 1);
  // Exactly one line: the unknown action is reported after the list is read, and no progress line
  // comes before it.
  EXPECT_EQ(run.standard_output, std::string(kUnknownAction) + "\n");
}

TEST(BackendResult, FailureDetailsDescribeTheChainOfOperations) {
  const ScratchDirectory scratch;
  const BackendRun run = run_backend_process({"--action", "convert_batch"}, scratch.path());
  // The last line is the result document; parse throws on text that is not JSON, which fails the
  // test.
  const ordered_json result = ordered_json::parse(run.output_lines().back());
  // Each step of the chain is indented two spaces deeper than the step before, ending with the
  // error's type and message.
  EXPECT_EQ(result["details"],
            "while running the convert_batch action\n"
            "  while converting the batch (BatchProcessor::process_batch)\n"
            "    BatchError: No target formats provided.");
}

// Two inputs times two formats give four outcomes; taken list by list, each input appears once per
// target format, in the order given.
TEST(BackendResult, BatchOutcomesKeepInputPathsAsGivenInTaskOrder) {
  const ScratchDirectory scratch;
  const BackendRun run = run_backend_process(
      {"--action", "convert_batch", "--files", R"(["C:\\designs\\rose.pes", "b.exp"])",
       "--target_formats", R"(["DST", "PES"])"},
      scratch.path());
  ASSERT_EQ(run.exit_status, 0);
  // Backslashes of a Windows path show doubled.
  EXPECT_NE(run.standard_output.find(R"([["C:\\designs\\rose.pes", )"), std::string::npos);
  const ordered_json results = ordered_json::parse(run.output_lines().back())["results"];
  std::vector<std::string> inputs;
  for (const char* list : {"successful", "failed", "skipped"})
    for (const auto& outcome : results[list]) inputs.push_back(outcome[0]);
  EXPECT_EQ(inputs, (std::vector<std::string>{"C:\\designs\\rose.pes", "C:\\designs\\rose.pes",
                                              "b.exp", "b.exp"}));
  EXPECT_EQ(results["warnings"], ordered_json::array());
}

}  // namespace
}  // namespace cli
