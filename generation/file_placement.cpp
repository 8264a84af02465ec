/*
 * Puts a finished file under its final name by renaming, or by copying and then removing it when
 * the rename fails, and wraps removal and existence checks so their failures raise nothing.
 */
#include "generation/file_placement.h"

#include <filesystem>
#include <system_error>

void move_into_place(const std::string& finished, const std::string& final_path) {
  std::error_code error;
  std::filesystem::rename(finished, final_path, error);
  if (!error) return;
  // This overload throws on failure, which leaves `finished` where it was for the caller to
  // remove.
  std::filesystem::copy_file(finished, final_path,
                             std::filesystem::copy_options::overwrite_existing);
  remove_quietly(finished);
}

void remove_quietly(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}
