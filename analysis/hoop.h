#pragma once
// An embroidery hoop the spec sheets can suggest: its display name and usable inner size.

#include <string_view>

namespace analysis {

struct Hoop {
  std::string_view name;
  double width = 0;   // millimetres
  double height = 0;  // millimetres
};

}  // namespace analysis
