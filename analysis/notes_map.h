#pragma once
// The per-design notes of a spec-sheet run: a design's path or file name with its note.

#include <string>
#include <utility>
#include <vector>

using NotesMap = std::vector<std::pair<std::string, std::string>>;  // in document order
