#pragma once
// An embroidery hoop the spec sheets can suggest: its display name and usable inner size.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace analysis {

struct Hoop {
  std::string_view name;
  double width = 0;   // millimetres
  double height = 0;  // millimetres
};

// The hoops a spec sheet chooses from, in the order of the hoop chart.
extern const std::array<Hoop, 10> kHoopLibrary;

// The smallest hoop that holds a design of `width` x `height` millimetres with `margin` added to
// each, preferring a square hoop for a square-ish design: its text, or none when no hoop holds
// the design.
std::optional<std::string> recommend_hoop(double width, double height, double margin = 5.0);

}  // namespace analysis
