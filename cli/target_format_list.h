#pragma once
// The target formats of a conversion run, from --target_formats or --target_format.

#include <optional>
#include <string>
#include <vector>

namespace cli {

// --target_formats, when given and not empty, wins: a JSON text gives that one format, a JSON
// array its elements unchanged (an element that is not a text has no value; the batch drops it),
// any other JSON value nothing; text that is not JSON is split at "," with each piece trimmed
// and empty pieces dropped. Otherwise --target_format, when not empty, is the one format as
// given (not split, not trimmed). Otherwise the list is empty.
std::vector<std::optional<std::string>> build_target_format_list(
    const std::optional<std::string>& target_formats,
    const std::optional<std::string>& target_format);

}  // namespace cli
