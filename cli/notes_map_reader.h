#pragma once
// The per-design notes of a spec-sheet run, from the --pdf_notes JSON object.

#include <optional>
#include <string>

#include "analysis/notes_map.h"

namespace cli {

// The object's members in document order whose value is a text that is not blank, each trimmed.
// Anything else (no option, an empty text, malformed JSON, a JSON value that is not an object)
// gives an empty map: notes are optional decoration and never stop a run.
analysis::NotesMap build_notes_map(const std::optional<std::string>& pdf_notes);

}  // namespace cli
