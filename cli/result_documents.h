#pragma once
// The six shapes of the final result line. Each builder gives the document; the command line
// writes it with write_json as the last line of standard output.

#include <nlohmann/json.hpp>

#include "formats/batch_processor.h"
#include "platform/failure_chain.h"

nlohmann::ordered_json batch_success_document(const BatchResults& results);
nlohmann::ordered_json batch_failure_document(const FailureDescription& failure);
nlohmann::ordered_json pdf_finished_document(bool success);
nlohmann::ordered_json pdf_failure_document(const FailureDescription& failure);
nlohmann::ordered_json unknown_action_document();
nlohmann::ordered_json fatal_document(const FailureDescription& failure);
