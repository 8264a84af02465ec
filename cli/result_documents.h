#pragma once
// The six shapes of the final result line. Each builder gives the document; the command line
// writes it with write_json as the last line of standard output.

#include <nlohmann/json.hpp>

#include "conversion/batch_processor.h"
#include "platform/failure_chain.h"

namespace cli {

nlohmann::ordered_json batch_success_document(const conversion::BatchResults& results);
nlohmann::ordered_json batch_failure_document(const platform::FailureDescription& failure);
nlohmann::ordered_json pdf_finished_document(bool success);
nlohmann::ordered_json pdf_failure_document(const platform::FailureDescription& failure);
nlohmann::ordered_json unknown_action_document();
nlohmann::ordered_json fatal_document(const platform::FailureDescription& failure);

}  // namespace cli
