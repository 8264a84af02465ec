#include "cli/backend.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/backend_options.h"
#include "cli/design_list.h"
#include "cli/json_writer.h"
#include "cli/notes_map_reader.h"
#include "cli/progress_writer.h"
#include "cli/protocol_line.h"
#include "cli/result_documents.h"
#include "cli/target_format_list.h"
#include "conversion/batch_processor.h"
#include "generation/spec_sheet_job.h"
#include "platform/failure_chain.h"
#include "platform/files/owned_files.h"

namespace cli {

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr const char* kDefaultProgramName = "stitchworks";
constexpr const char* kConvertBatch = "convert_batch";
constexpr const char* kGeneratePdf = "generate_pdf";

// The job objects and inputs, built for every action before the action is looked at, and kept
// until the process ends.
struct Run {
  std::unique_ptr<conversion::BatchProcessor> batch_processor;
  analysis::NotesMap notes_map;
  analysis::SpecSheetSettings spec_sheet_settings;
  std::vector<std::string> design_list;
};

std::string program_name(int argc, const char* const* argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return kDefaultProgramName;
  return std::filesystem::path(argv[0]).filename().string();
}

// The result line and exit status a run ends with.
struct Outcome {
  nlohmann::ordered_json document;
  int exit_status = kExitFailure;
};

Run prepare_run(const BackendOptions& options) {
  Run run;
  run.batch_processor = platform::while_doing("constructing the BatchProcessor", [] {
    return std::make_unique<conversion::BatchProcessor>();
  });
  run.notes_map = platform::while_doing("building the notes map from --pdf_notes",
                                        [&] { return build_notes_map(options.pdf_notes); });
  // The operation keeps the name the result line has always given it.
  run.spec_sheet_settings = platform::while_doing(
      "constructing the PDFGenerator", [&] { return spec_sheet_settings_from(options); });
  const bool from_list_file = options.files_list && !options.files_list->empty();
  run.design_list =
      platform::while_doing(from_list_file ? "reading the design list from --files_list"
                                           : "reading the design list from --files",
                            [&] { return build_design_list(options.files_list, options.files); });
  return run;
}

Outcome convert_batch(const BackendOptions& options, Run& run) {
  try {
    return platform::while_doing("running the convert_batch action", [&] {
      const auto target_formats = platform::while_doing("building the target format list", [&] {
        return build_target_format_list(options.target_formats, options.target_format);
      });
      const conversion::BatchResults results =
          platform::while_doing("converting the batch (BatchProcessor::process_batch)", [&] {
            return run.batch_processor->process_batch(
                run.design_list, options.output_dir, target_formats, send_progress_to_electron,
                options.overwrite_existing, options.file_naming_pattern);
          });
      return Outcome{batch_success_document(results), kExitSuccess};
    });
  } catch (...) {
    return {batch_failure_document(platform::describe_failure(std::current_exception())),
            kExitFailure};
  }
}

Outcome generate_pdf(const BackendOptions& options, Run& run) {
  try {
    return platform::while_doing("running the generate_pdf action", [&] {
      const bool success =
          platform::while_doing("generating the spec sheets (PDFGenerator::generate_pdf)", [&] {
            return generation::generate_pdf(run.spec_sheet_settings, run.design_list,
                                            options.output_path, options.separate_files,
                                            send_progress_to_electron, run.notes_map);
          });
      // A job that answers it failed has still finished: the front-end reads the flag.
      return Outcome{pdf_finished_document(success), kExitSuccess};
    });
  } catch (...) {
    return {pdf_failure_document(platform::describe_failure(std::current_exception())),
            kExitFailure};
  }
}

// Every step before the dispatch runs for every action, so a bad design list or a job object
// that cannot be built ends even a run whose action is unknown.
Outcome run_action(const BackendOptions& options) {
  Run run;
  try {
    run = platform::while_doing("preparing the run (job objects, notes and design list)",
                                [&] { return prepare_run(options); });
  } catch (...) {
    return {fatal_document(platform::describe_failure(std::current_exception())), kExitFailure};
  }
  if (options.action == kConvertBatch) return convert_batch(options, run);
  if (options.action == kGeneratePdf) return generate_pdf(options, run);
  return {unknown_action_document(), kExitFailure};
}

}  // namespace

int run_backend(int argc, const char* const* argv) {
  // The front-end cancels a job by ending the process: what a write has only begun (its
  // placeholder and temporary file) goes with it.
  files::remove_owned_files_on_termination_signals();
  const OptionParser parser = make_backend_option_parser(program_name(argc, argv));
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  const ParseResult parsed = parser.parse(arguments);
  switch (parsed.kind) {
    case ParseResult::Kind::kHelpRequested:
      std::fputs(parser.help().c_str(), stdout);
      std::fflush(stdout);
      return kExitSuccess;
    case ParseResult::Kind::kError:
      std::fputs(parser.error_text(parsed.error).c_str(), stderr);
      return kExitUsage;
    case ParseResult::Kind::kOptions:
      break;
  }
  Outcome outcome;
  try {
    outcome = run_action(backend_options_from(parsed.options));
  } catch (...) {
    // Only building a result document can get here (memory running out, say).
    outcome = {fatal_document(platform::describe_failure(std::current_exception())), kExitFailure};
  }
  write_protocol_line(write_json(outcome.document));
  return outcome.exit_status;
}

}  // namespace cli
