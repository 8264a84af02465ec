#include "preview/color_information.h"

#include <algorithm>
#include <array>
#include <string>

#include "preview/preview_format.h"

namespace preview {
namespace {

constexpr std::array<std::string_view, 3> excellent_formats{"JEF", "PES", "VP3"};
constexpr std::array<std::string_view, 5> good_formats{"EXP", "HUS", "PEC", "SEW", "XXX"};

bool listed(const std::string& format) {
  return std::find(excellent_formats.begin(), excellent_formats.end(), format) !=
             excellent_formats.end() ||
         std::find(good_formats.begin(), good_formats.end(), format) != good_formats.end();
}

// The thread's text fields: description (the colour's name), brand and catalogue number. An
// empty palette slot counts as no entry at all.
bool names_its_colour(const embroidery::PatternThread& thread) {
  if (thread.is_empty()) return false;
  return !thread.description.empty() || !thread.brand.empty() || !thread.catalog_number.empty();
}

}  // namespace

bool has_sufficient_color_info(const embroidery::Pattern& pattern, std::string_view format) {
  const std::string name = upper_case(format);
  if (name == kDstFormat) return false;
  if (listed(name)) return true;
  return std::any_of(pattern.threadlist.begin(), pattern.threadlist.end(), names_its_colour);
}

}  // namespace preview
