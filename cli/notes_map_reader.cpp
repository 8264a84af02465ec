/*
 * Turns the --pdf_notes JSON text into a notes map without ever throwing. Parsing is done with
 * exceptions off, anything that is not an object is dropped, and each member's text value is
 * trimmed and kept only when something is left.
 */
#include "cli/notes_map_reader.h"

#include <nlohmann/json.hpp>

#include "cli/utf8_text.h"

namespace cli {

analysis::NotesMap build_notes_map(const std::optional<std::string>& pdf_notes) {
  analysis::NotesMap notes;
  if (!pdf_notes || pdf_notes->empty()) return notes;
  const auto parsed =
      nlohmann::ordered_json::parse(*pdf_notes, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return notes;  // also the "discarded" value of malformed JSON
  for (const auto& [name, value] : parsed.items()) {
    if (!value.is_string()) continue;
    const std::string_view note = text::trim_white_space(value.get_ref<const std::string&>());
    if (!note.empty()) notes.emplace_back(name, std::string(note));
  }
  return notes;
}

}  // namespace cli
