#pragma once
// The per-design notes of a spec-sheet run: a design's path or file name with its note.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace analysis {

using NotesMap = std::vector<std::pair<std::string, std::string>>;  // in document order

// The note of a design: a full-path key wins over a file-name key; a file-name key serves that
// name in any folder. None when no key matches.
std::optional<std::string> note_for_design(const NotesMap& notes, const std::string& file_path);

}  // namespace analysis
