#include "analysis/spec_sheet_settings.h"

namespace analysis {
namespace {

constexpr std::string_view kLandscapeName = "landscape";
constexpr long long kDefaultMachineSpeed = SpecSheetSettings{}.machine_speed_spm;
constexpr double kDefaultBobbinRatio = SpecSheetSettings{}.bobbin_thread_ratio;

}  // namespace

PageOrientation page_orientation_named(std::string_view name) {
  return name == kLandscapeName ? PageOrientation::kLandscape : PageOrientation::kPortrait;
}

long long machine_speed_setting(long long given) {
  if (given == 0) return kDefaultMachineSpeed;
  return given < 1 ? 1 : given;
}

double bobbin_ratio_setting(double given) {
  if (!(given >= 0 && given <= kLargestBobbinRatio)) return kDefaultBobbinRatio;
  // Negative zero would print as "-0.00" in the label and in every bobbin length.
  return given == 0 ? 0.0 : given;
}

}  // namespace analysis
