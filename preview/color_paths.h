#pragma once
// The stitches of a design grouped for drawing: one path per colour, in the order in which each
// colour first appears, each holding its runs of consecutive plain stitches in sewing order.
// Every record that is not a plain stitch (a change, jump, trim, stop or end) ends the run before
// it, so no stroke crosses it.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/embroidery/pattern.h"
#include "preview/thread_color.h"

namespace preview {

// The stitch records [first, end) of the pattern, all plain stitches.
struct StitchRun {
  std::size_t first = 0;
  std::size_t end = 0;

  std::size_t size() const { return end - first; }
};

struct ColorPath {
  Rgb color;
  std::vector<StitchRun> runs;
};

// Colours come from resolve_thread_color with the thread index of each run (the number of
// change commands before it); failures of the thread accessors pass to the caller.
std::vector<ColorPath> collect_color_paths(const embroidery::Pattern& pattern,
                                           const ThreadMap& threads, const RenderFlags& flags);

}  // namespace preview
