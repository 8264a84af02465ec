#pragma once
// Moving a finished PDF to its final name, so that the name only ever shows a complete file.

#include <string>

// Renames `finished` over `final_path` in one step. Where the rename fails, copies the contents
// over `final_path` instead and then removes `finished` (a failure to remove it is ignored).
// Throws std::filesystem::filesystem_error when neither works.
void move_into_place(const std::string& finished, const std::string& final_path);

// Removes the file if it exists, ignoring every failure.
void remove_quietly(const std::string& path);
