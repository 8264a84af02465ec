#pragma once
// Moving a finished PDF to its final name, so that the name only ever shows a complete file.

#include <string>

// Renames `finished` over `final_path` in one step. Where the rename fails, copies the contents
// over `final_path` instead and then removes `finished` (a failure to remove it is ignored).
// Throws std::filesystem::filesystem_error when neither works.
void move_into_place(const std::string& finished, const std::string& final_path);

// Removes the file if it exists, ignoring every failure.
void remove_quietly(const std::string& path);

// Whether anything exists at the path (following links); false when that cannot be told.
bool file_exists(const std::string& path);

// Builds a file at `building_path` with `build(building_path)` and moves it over `final_path`,
// so a failure part-way never leaves a broken file under the final name nor destroys the file
// that was there; on a failure the building file is removed and the failure passes on.
template <typename Build>
void build_into_place(const std::string& building_path, const std::string& final_path,
                      Build&& build) {
  try {
    build(building_path);
    move_into_place(building_path, final_path);
  } catch (...) {
    remove_quietly(building_path);
    throw;
  }
}
