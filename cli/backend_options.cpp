/*
 * Declares every backend option with its help text and default, reads the parsed values back into
 * BackendOptions by the same names, and maps those to spec-sheet settings. The calls run in order:
 * build the parser, parse, backend_options_from, then spec_sheet_settings_from. Text switches,
 * defaults included, become booleans only through is_switch_on.
 */
#include "cli/backend_options.h"

#include <algorithm>
#include <cctype>

namespace cli {

namespace {

constexpr const char* kDescription =
    "Embroidery design backend: batch format conversion and PDF spec sheets.";
constexpr const char* kSwitchOn = "true";

}  // namespace

OptionParser make_backend_option_parser(const std::string& program_name) {
  OptionParser parser(program_name, kDescription);
  using enum OptionKind;
  // --action is the only entry that passes true in the fourth field; every other option leaves it
  // false or unset.
  parser.add_option(
      {"--action", "Action to perform (e.g., convert_batch, generate_pdf)", kText, true});
  // Options given only a name and help have no default, so backend_options_from keeps them as
  // std::optional and they can be absent.
  parser.add_option({"--files", "JSON string of file paths"});
  parser.add_option({"--files_list", "Path to a text file containing file paths, one per line"});
  parser.add_option({"--output_dir", "Output directory path", kText, false, ""});
  parser.add_option({"--target_format", "Target format for conversion"});
  parser.add_option(
      {"--target_formats", "JSON string or comma-separated list of target formats for conversion"});
  parser.add_option({"--output_path", "Output file path for single PDF"});
  parser.add_option({"--separate_files", "Boolean string 'true' or 'false' for separate PDFs"});
  // Switch defaults are the words "true" or "false". They pass through is_switch_on like any value
  // the user types.
  parser.add_option({"--overwrite_existing",
                     "Boolean string 'true' or 'false' for overwriting existing files", kText,
                     false, "false"});
  parser.add_option(
      {"--file_naming_pattern", "File naming pattern", kText, false, "{original_name}_{format}"});
  parser.add_option(
      {"--pdf_layout", "PDF layout: landscape or portrait", kText, false, "landscape"});
  parser.add_option(
      {"--pdf_include_color_charts", "Include color charts in PDF", kText, false, "true"});
  parser.add_option(
      {"--pdf_filename_pattern", "PDF filename pattern", kText, false, "{original_name}_spec.pdf"});
  parser.add_option(
      {"--pdf_overwrite_files", "Overwrite existing PDF files", kText, false, "false"});
  parser.add_option({"--copyright_message", "Copyright message to include in PDF"});
  parser.add_option({"--logo_path", "Path to logo image for PDF header"});
  // These two are the only numeric kinds, read back with whole_number and real_number rather than
  // text.
  parser.add_option({"--pdf_machine_speed", "Stitches per minute for runtime estimates",
                     kWholeNumber, false, "700"});
  // This is the only entry that passes analysis::kLargestBobbinRatio as a sixth field.
  parser.add_option({"--pdf_bobbin_ratio",
                     "Multiplier applied to top thread usage for bobbin estimation", kRealNumber,
                     false, "1.0", analysis::kLargestBobbinRatio});
  parser.add_option({"--pdf_include_summary", "Include summary page when generating combined PDFs",
                     kText, false, "true"});
  parser.add_option({"--pdf_notes", "JSON mapping of file paths to per-design notes"});
  parser.add_option({"--pdf_sewing_order",
                     "Add a sewing-order table (one row per colour stop) after each colour chart",
                     kText, false, "false"});
  parser.add_option({"--pdf_placement_template",
                     "Add a placement template page per design, drawn at true scale", kText, false,
                     "false"});
  parser.add_option(
      {"--pdf_summary_totals", "Add a Total row to the run sheet summary", kText, false, "false"});
  return parser;
}

bool is_switch_on(const std::optional<std::string>& value) {
  if (!value) return false;
  const std::string on = kSwitchOn;
  // The four-iterator std::equal is false when the lengths differ. Only the value's letters are
  // lowercased, since "true" already is. So "True" and "TRUE" are on, while "truee", "" and an
  // absent value are off.
  return std::equal(value->begin(), value->end(), on.begin(), on.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// Options that have a default are read with value_or(""). Those without one stay optional or
// become false, so --separate_files left unset gives false.
BackendOptions backend_options_from(const ParsedOptions& parsed) {
  BackendOptions options;
  options.action = parsed.text("--action").value_or("");
  options.files = parsed.text("--files");
  options.files_list = parsed.text("--files_list");
  options.output_dir = parsed.text("--output_dir").value_or("");
  options.target_format = parsed.text("--target_format");
  options.target_formats = parsed.text("--target_formats");
  options.output_path = parsed.text("--output_path");
  options.separate_files = is_switch_on(parsed.text("--separate_files"));
  options.overwrite_existing = is_switch_on(parsed.text("--overwrite_existing"));
  options.file_naming_pattern = parsed.text("--file_naming_pattern").value_or("");
  options.pdf_layout = parsed.text("--pdf_layout").value_or("");
  // Defaults to "true", so charts stay on unless another word is given.
  options.pdf_include_color_charts = is_switch_on(parsed.text("--pdf_include_color_charts"));
  options.pdf_filename_pattern = parsed.text("--pdf_filename_pattern").value_or("");
  options.pdf_overwrite_files = is_switch_on(parsed.text("--pdf_overwrite_files"));
  options.copyright_message = parsed.text("--copyright_message");
  options.logo_path = parsed.text("--logo_path");
  // Read as already parsed, with no range handling here.
  options.pdf_machine_speed = parsed.whole_number("--pdf_machine_speed");
  options.pdf_bobbin_ratio = parsed.real_number("--pdf_bobbin_ratio");
  options.pdf_include_summary = is_switch_on(parsed.text("--pdf_include_summary"));
  options.pdf_notes = parsed.text("--pdf_notes");
  options.pdf_sewing_order = is_switch_on(parsed.text("--pdf_sewing_order"));
  options.pdf_placement_template = is_switch_on(parsed.text("--pdf_placement_template"));
  options.pdf_summary_totals = is_switch_on(parsed.text("--pdf_summary_totals"));
  return options;
}

analysis::SpecSheetSettings spec_sheet_settings_from(const BackendOptions& options) {
  return {
      .layout = analysis::page_orientation_named(options.pdf_layout),
      .include_color_charts = options.pdf_include_color_charts,
      .filename_pattern = options.pdf_filename_pattern,
      .overwrite_files = options.pdf_overwrite_files,
      .copyright_message = options.copyright_message.value_or(""),
      .logo_path = options.logo_path.value_or(""),
      .machine_speed_spm = analysis::machine_speed_setting(options.pdf_machine_speed),
      .bobbin_thread_ratio = analysis::bobbin_ratio_setting(options.pdf_bobbin_ratio),
      .include_summary_page = options.pdf_include_summary,
      .include_sewing_order = options.pdf_sewing_order,
      .include_placement_template = options.pdf_placement_template,
      .include_summary_totals = options.pdf_summary_totals,
  };
}

}  // namespace cli
