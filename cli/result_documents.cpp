/*
 * Builds the final result documents as ordered JSON, so keys appear in the order assigned. A batch
 * success nests four outcome lists under "results". The three failure documents share one builder,
 * which prefixes the failure message by context and adds its details. The PDF and unknown-action
 * documents carry fixed messages.
 */
#include "cli/result_documents.h"

#include <string>

namespace cli {

namespace {

using nlohmann::ordered_json;

ordered_json outcome_list(const std::vector<conversion::FileOutcome>& outcomes) {
  // An explicit array makes an empty outcome list print as [] rather than null.
  ordered_json list = ordered_json::array();
  for (const conversion::FileOutcome& outcome : outcomes) {
    // Each outcome becomes a four-element array, not an object: [input, output, status, message].
    list.push_back(ordered_json::array(
        {outcome.input_path, outcome.output_path, outcome.status, outcome.message}));
  }
  return list;
}

ordered_json failure_document(const std::string& error_prefix,
                              const platform::FailureDescription& failure) {
  ordered_json document;
  document["success"] = false;
  // Example: a batch failure with message "disk full" gives "Batch conversion error: disk full".
  document["error"] = error_prefix + failure.message;
  document["details"] = failure.details;
  return document;
}

}  // namespace

ordered_json batch_success_document(const conversion::BatchResults& results) {
  ordered_json record;
  // All four keys are present even when a list is empty.
  record["successful"] = outcome_list(results.successful);
  record["failed"] = outcome_list(results.failed);
  record["skipped"] = outcome_list(results.skipped);
  record["warnings"] = outcome_list(results.warnings);
  ordered_json document;
  document["success"] = true;
  document["results"] = std::move(record);
  return document;
}

ordered_json batch_failure_document(const platform::FailureDescription& failure) {
  return failure_document("Batch conversion error: ", failure);
}

ordered_json pdf_finished_document(bool success) {
  ordered_json document;
  document["success"] = success;
  document["message"] = success ? "PDF generation successful." : "PDF generation failed.";
  return document;
}

ordered_json pdf_failure_document(const platform::FailureDescription& failure) {
  return failure_document("PDF generation error: ", failure);
}

ordered_json unknown_action_document() {
  ordered_json document;
  // Unlike the failure documents, this one has no "details" key.
  document["success"] = false;
  document["error"] = "Unknown action";
  return document;
}

ordered_json fatal_document(const platform::FailureDescription& failure) {
  return failure_document("Fatal error: ", failure);
}

}  // namespace cli
