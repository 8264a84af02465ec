#pragma once
// The commands after which the preview's tests start the next thread: those the spec-sheet job
// passes.

#include <vector>

#include "platform/embroidery/pattern.h"

namespace preview::testing {

inline const std::vector<int> kChanges{embroidery::COLOR_CHANGE, embroidery::NEEDLE_SET,
                                       embroidery::STOP};

}  // namespace preview::testing
