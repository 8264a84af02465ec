/*
 * Looks up a design's note by exact key match, first under its full path and then under its last
 * path component; among pairs with equal keys, the earliest wins.
 */
#include "analysis/notes_map.h"

#include "conversion/path_names.h"

namespace analysis {
namespace {

std::optional<std::string> note_under(const NotesMap& notes, const std::string& key) {
  for (const auto& [name, note] : notes) {
    if (name == key) return note;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> note_for_design(const NotesMap& notes, const std::string& file_path) {
  if (notes.empty()) return std::nullopt;
  if (auto note = note_under(notes, file_path)) return note;
  return note_under(notes, conversion::last_path_component(file_path));
}

}  // namespace analysis
