#include "platform/files/sibling_names.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/files/path_names.h"

namespace files {
namespace {

constexpr std::size_t kUuidBytes = 16;
// What a directory allows when it cannot tell: the limit of every common Linux file system.
constexpr std::size_t kUsualLongestName = NAME_MAX;

// How many leading bytes of `name` fit in `room` without cutting a UTF-8 character in two.
std::size_t whole_characters_within(const std::string& name, std::size_t room) {
  if (room >= name.size()) return name.size();
  std::size_t keep = room;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return keep;
}

}  // namespace

std::string numbered_name(const std::string& directory, const std::string& stem,
                          const std::string& extension, long n) {
  if (n == 0) return join_path(directory, stem + extension);
  return join_path(directory, stem + " (" + std::to_string(n) + ")" + extension);
}

std::optional<NumberedName> first_free_numbered_name(const std::string& directory,
                                                     const std::string& stem,
                                                     const std::string& extension, long first,
                                                     long last) {
  for (long n = first; n >= first && n <= last; ++n) {
    std::string candidate = numbered_name(directory, stem, extension, n);
    if (!name_taken(candidate)) return NumberedName{std::move(candidate), n};
  }
  return std::nullopt;
}

bool name_taken(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error) return false;
  return status.type() != std::filesystem::file_type::not_found;
}

std::size_t longest_name_in(const std::string& directory) {
  // A batch writes one folder's files one after another: its limit is asked once, not per file.
  thread_local std::string last_directory;
  thread_local std::size_t last_limit = 0;
  if (last_limit != 0 && directory == last_directory) return last_limit;
  const long limit = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  last_limit = limit > 0 ? static_cast<std::size_t>(limit) : kUsualLongestName;
  last_directory = directory;
  return last_limit;
}

std::string random_uuid_hex() {
  // Seeded once per thread: asking the system for fresh entropy on every name cost a batch of
  // small designs a few per cent of its time. The names need to be unlikely to meet, not secret;
  // files are created exclusively under them.
  thread_local std::mt19937 source = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(),
                       device(), device(), device(), device()};
    return std::mt19937(seed);
  }();
  std::array<std::uint8_t, kUuidBytes> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t value = source();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * kUuidBytes);
  for (std::uint8_t byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

std::string temporary_path_for(const std::string& final_path, std::size_t longest_name,
                               std::size_t longest_path) {
  const std::string suffix = ".tmp-" + std::to_string(::getpid()) + "-" + random_uuid_hex();
  const std::string name = last_path_component(final_path);
  const std::string directory_prefix = final_path.substr(0, final_path.size() - name.size());
  std::size_t room = longest_name > suffix.size() ? longest_name - suffix.size() : 0;
  const std::size_t fixed = directory_prefix.size() + suffix.size();
  room = std::min(room, longest_path > fixed ? longest_path - fixed : 0);
  return directory_prefix + name.substr(0, whole_characters_within(name, room)) + suffix;
}

std::string temporary_path_for(const std::string& final_path) {
  return temporary_path_for(final_path, longest_name_in(directory_part(final_path)), kLongestPath);
}

}  // namespace files
