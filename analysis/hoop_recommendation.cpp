/*
 * Chooses the hoop to suggest for a design. The library is sorted once, smallest first, into a
 * static list. recommend_hoop walks that list, testing each hoop against the design plus margin in
 * both orientations. It returns the first square hoop that fits a square-ish design, otherwise the
 * first hoop that fits, as its name with its usable size.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/hoop.h"
#include "analysis/number_text.h"

namespace analysis {

const std::array<Hoop, 10> kHoopLibrary = {{
    {"100 x 100 mm (4\" x 4\")", 100.0, 100.0},
    {"120 x 180 mm (5\" x 7\")", 120.0, 180.0},
    {"140 x 200 mm (5.5\" x 8\")", 140.0, 200.0},
    {"160 x 260 mm (6\" x 10\")", 160.0, 260.0},
    {"200 x 200 mm (8\" x 8\")", 200.0, 200.0},
    {"230 x 230 mm (9\" x 9\")", 230.0, 230.0},
    {"240 x 240 mm (9.5\" x 9.5\")", 240.0, 240.0},
    {"260 x 260 mm (10\" x 10\")", 260.0, 260.0},
    {"200 x 300 mm (8\" x 12\")", 200.0, 300.0},
    {"360 x 360 mm (14\" x 14\")", 360.0, 360.0},
}};

namespace {

// The band is inclusive: a width-to-height ratio from 0.9 to 1.1 counts as square-ish.
constexpr double kSquareishLow = 0.9;
constexpr double kSquareishHigh = 1.1;
constexpr double kSquareHoopTolerance = 0.01;  // millimetres

// By area, then by the longer side; equal keys keep the table's order.
std::vector<const Hoop*> hoops_smallest_first() {
  std::vector<const Hoop*> hoops;
  for (const Hoop& hoop : kHoopLibrary) hoops.push_back(&hoop);
  std::stable_sort(hoops.begin(), hoops.end(), [](const Hoop* a, const Hoop* b) {
    const double area_a = a->width * a->height;
    const double area_b = b->width * b->height;
    if (area_a != area_b) return area_a < area_b;
    // No two hoops in the library share an area, so this tie-break only matters if the table
    // changes.
    return std::max(a->width, a->height) < std::max(b->width, b->height);
  });
  return hoops;
}

bool holds(const Hoop& hoop, double width, double height) {
  const bool upright = hoop.width >= width && hoop.height >= height;
  // The design may be turned a quarter turn to fit.
  const bool turned = hoop.width >= height && hoop.height >= width;
  return upright || turned;
}

bool is_square(const Hoop& hoop) {
  return std::abs(hoop.width - hoop.height) <= kSquareHoopTolerance;
}

std::string hoop_text(const Hoop& hoop) {
  return std::string(hoop.name) + " (usable " + fixed_decimals(hoop.width, 0) + " x " +
         fixed_decimals(hoop.height, 0) + " mm)";
}

}  // namespace

std::optional<std::string> recommend_hoop(double width, double height, double margin) {
  // The margin is added once to each side, and a negative result is clamped to 0.
  const double required_width = std::max(width + margin, 0.0);
  const double required_height = std::max(height + margin, 0.0);
  // A zero required height is treated as square-ish rather than dividing by zero.
  const double ratio = required_height == 0 ? 1.0 : required_width / required_height;
  const bool squareish = ratio >= kSquareishLow && ratio <= kSquareishHigh;
  // Sorted on the first call only; the initialisation of a function-local static is thread-safe.
  static const std::vector<const Hoop*> ordered = hoops_smallest_first();
  const Hoop* first_fitting = nullptr;
  for (const Hoop* hoop : ordered) {
    if (!holds(*hoop, required_width, required_height)) continue;
    // For example, 150 x 140 plus the margin needs 155 x 145, a ratio of 1.07. No smaller hoop
    // fits, so 200 x 200 is chosen. A design of 150 x 90 (ratio 1.63) instead gets 120 x 180,
    // turned.
    if (squareish && is_square(*hoop)) return hoop_text(*hoop);
    if (first_fitting == nullptr) first_fitting = hoop;
  }
  // Only a design larger than 360 x 360 in both orientations gets none.
  if (first_fitting == nullptr) return std::nullopt;
  return hoop_text(*first_fitting);
}

}  // namespace analysis
