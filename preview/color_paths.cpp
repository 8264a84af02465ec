#include "preview/color_paths.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace preview {
namespace {

std::uint32_t key_of(Rgb color) {
  return std::uint32_t{color.red} << 16 | std::uint32_t{color.green} << 8 | color.blue;
}

// Paths in first-appearance order, found by colour.
class PathList {
 public:
  ColorPath& path_for(Rgb color) {
    const auto [found, added] = index_.try_emplace(key_of(color), paths_.size());
    if (added) paths_.push_back({color, {}});
    return paths_[found->second];
  }

  std::vector<ColorPath> take() { return std::move(paths_); }

 private:
  std::vector<ColorPath> paths_;
  std::unordered_map<std::uint32_t, std::size_t> index_;
};

}  // namespace

std::vector<ColorPath> collect_color_paths(const embroidery::Pattern& pattern,
                                           const ThreadMap& threads, const RenderFlags& flags) {
  PathList paths;
  std::size_t thread_index = 0;
  // Every stitch of one thread index has the same colour, so it is resolved once per index.
  std::optional<std::size_t> resolved_index;
  Rgb color;
  ColorPath* open_path = nullptr;  // the path of the run being extended, if any
  const embroidery::StitchList& stitches = pattern.stitches;
  for (std::size_t at = 0; at < stitches.size(); ++at) {
    const int command = stitches[at].command;
    if (command != embroidery::STITCH) {
      open_path = nullptr;
      if (embroidery::is_change_command(command)) ++thread_index;
      continue;
    }
    if (open_path != nullptr) {
      open_path->runs.back().end = at + 1;
      continue;
    }
    if (resolved_index != thread_index) {
      color = resolve_thread_color(thread_index, threads, flags);
      resolved_index = thread_index;
    }
    open_path = &paths.path_for(color);
    open_path->runs.push_back({at, at + 1});
  }
  return paths.take();
}

}  // namespace preview
