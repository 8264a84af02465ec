#pragma once
// Writes the output protocol's JSON text: one line, ", " and ": " as separators, members in their
// stored order, and pure ASCII whatever the texts hold (nlohmann's own dump cannot use these
// separators, so the documents are built as ordered_json and written here).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cli {

// The whole value as one line of JSON text, without a line end.
std::string write_json(const nlohmann::ordered_json& value);

// A text as a quoted JSON string. Characters beyond ASCII become lower-case \u escapes (a UTF-16
// surrogate pair beyond U+FFFF); each byte that is not valid UTF-8 becomes \ufffd.
std::string json_quoted(std::string_view text);

}  // namespace cli
