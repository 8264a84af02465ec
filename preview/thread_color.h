#pragma once
// The colour in which the preview draws the stitches of one thread index: the thread's own
// colour where it has a usable one, otherwise a fixed palette chosen by the render mode.

#include <array>
#include <cstddef>
#include <cstdint>

#include "preview/color_values.h"
#include "preview/thread_map.h"

namespace preview {

struct RenderFlags {
  bool use_outline_only = false;  // the design lacks colour information and is not DST
  bool is_dst_format = false;
  bool schematic = false;
};

// Grey levels for DST files, by thread index modulo 13.
inline constexpr std::array<std::uint8_t, 13> dst_gray_palette{55, 85,  115, 145, 175, 205, 235,
                                                               70, 100, 130, 160, 190, 220};

// Colours for threads without a usable colour, by thread index modulo 10.
inline constexpr std::array<Rgb, 10> color_palette{{{255, 165, 0},
                                                    {255, 255, 0},
                                                    {0, 128, 0},
                                                    {139, 69, 19},
                                                    {255, 192, 203},
                                                    {128, 128, 128},
                                                    {255, 140, 0},
                                                    {0, 100, 0},
                                                    {160, 82, 45},
                                                    {255, 215, 0}}};

inline constexpr Rgb kDarkGrey{64, 64, 64};    // outline mode, every index after the first
inline constexpr Rgb kMidGrey{100, 100, 100};  // schematic previews past the end of the map

// A thread's own colour wins, black included, so the preview shows the colour the chart names;
// only a thread without a usable colour, and an index without a thread, fall back to the fixed
// colours of the render mode. Depends only on its arguments, so callers may resolve each thread
// index once.
Rgb resolve_thread_color(std::size_t thread_index, const ThreadMap& threads,
                         const RenderFlags& flags);

}  // namespace preview
