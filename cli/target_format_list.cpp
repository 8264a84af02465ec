/*
 * Turns the two format options into a list of optional names. Parsing as JSON is tried first
 * without exceptions, and text that is not JSON falls back to comma splitting. Non-text array
 * elements keep their place as empty values.
 */
#include "cli/target_format_list.h"

#include <nlohmann/json.hpp>

#include "cli/utf8_text.h"

namespace cli {

namespace {

using FormatList = std::vector<std::optional<std::string>>;

FormatList split_at_commas(const std::string& text) {
  FormatList formats;
  std::size_t start = 0;
  // Using <= visits the piece after the last comma, and clamping npos to the size ends that piece
  // at the text's end. Example: "pes, ,dst," yields the pieces "pes", " ", "dst" and "", which
  // leave "pes" and "dst".
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece =
        text::trim_white_space(std::string_view(text).substr(start, comma - start));
    if (!piece.empty()) formats.emplace_back(std::string(piece));
    start = comma + 1;
  }
  return formats;
}

FormatList from_json(const nlohmann::ordered_json& parsed) {
  if (parsed.is_string()) return {parsed.get<std::string>()};
  FormatList formats;
  if (!parsed.is_array()) return formats;
  for (const auto& element : parsed) {
    if (element.is_string()) {
      formats.emplace_back(element.get<std::string>());
    } else {
      formats.emplace_back(std::nullopt);
    }
  }
  return formats;
}

}  // namespace

FormatList build_target_format_list(const std::optional<std::string>& target_formats,
                                    const std::optional<std::string>& target_format) {
  if (target_formats && !target_formats->empty()) {
    const auto parsed =
        nlohmann::ordered_json::parse(*target_formats, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return split_at_commas(*target_formats);
    return from_json(parsed);
  }
  if (target_format && !target_format->empty()) return {*target_format};
  return {};
}

}  // namespace cli
