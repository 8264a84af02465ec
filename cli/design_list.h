#pragma once
// The list of design paths a run works on, from a list file (--files_list) or JSON (--files).

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The result line names this failure by its type: it keeps its name outside the namespace.
// The design list cannot be built: the list file cannot be read or is not UTF-8 text, or the
// JSON is malformed or not an array of path texts.
class DesignListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace cli {

// The lines of UTF-8 text in file order, split at line feed, carriage return or both, trimmed,
// blank lines skipped. A leading byte order mark is not part of the first path.
std::vector<std::string> design_list_from_text(std::string_view text);

// Reads the list file; throws DesignListError when it is missing, a directory, unreadable or not
// valid UTF-8.
std::vector<std::string> read_design_list_file(const std::string& path);

// Parses --files; throws DesignListError unless it is a JSON array of texts.
std::vector<std::string> design_list_from_json(const std::string& json_text);

// The list file when named, else --files when not empty, else an empty list.
std::vector<std::string> build_design_list(const std::optional<std::string>& files_list,
                                           const std::optional<std::string>& files);

}  // namespace cli
