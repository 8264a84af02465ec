#pragma once
// Files without a name: made in a folder (O_TMPFILE), written through their descriptor and given
// a name only once complete. Until then no other process sees them, and when the process ends,
// however it ends, the system takes them away. An open descriptor is also reachable by path, as
// /proc/self/fd/N: that is how such a file is linked into its folder, and how code that writes
// by path reaches it.

#include <optional>
#include <string>
#include <string_view>

namespace files {

// The path under which this process reaches its open descriptor.
std::string descriptor_path(int descriptor);

// The descriptor that `path` names when it is descriptor_path(N) of a descriptor this process
// holds open for writing; none for every other path.
std::optional<int> writable_descriptor_named_by(std::string_view path);

// Opens a new unnamed file for writing in `directory` (the working directory when empty). Returns
// the descriptor, or -errno: EOPNOTSUPP (or EISDIR, EINVAL on older systems) where the file
// system has no unnamed files, ENOENT where /proc is not there to link one into place, and the
// usual reasons a folder refuses new files.
int open_unnamed_file(const std::string& directory);

// Gives the unnamed file open as `descriptor` the name `path`, failing when any file has that
// name. Returns 0 or the errno (EEXIST when the name is taken).
int link_unnamed_file(int descriptor, const std::string& path);

}  // namespace files
