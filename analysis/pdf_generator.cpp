#include "analysis/pdf_generator.h"

#include <cmath>

#include "formats/path_names.h"

namespace {

constexpr long long kDefaultMachineSpeed = 700;
constexpr double kDefaultBobbinRatio = 1.0;

long long valid_machine_speed(long long speed) {
  if (speed == 0) return kDefaultMachineSpeed;
  return speed < 1 ? 1 : speed;
}

// A ratio that is no number, negative or beyond what a sheet shows gives way to the default.
double valid_bobbin_ratio(double ratio) {
  if (!(ratio >= 0 && ratio <= kLargestBobbinRatio)) return kDefaultBobbinRatio;
  // Negative zero would print as "-0.00" in the label and in every bobbin length.
  return ratio == 0 ? 0.0 : ratio;
}

}  // namespace

PDFGenerator::PDFGenerator(std::string layout, bool include_color_charts,
                           std::string filename_pattern, bool overwrite_files,
                           std::optional<std::string> copyright_message,
                           std::optional<std::string> logo_path, long long machine_speed_spm,
                           double bobbin_ratio, bool include_summary_page)
    : layout(std::move(layout)),
      include_color_charts(include_color_charts),
      filename_pattern(std::move(filename_pattern)),
      overwrite_files(overwrite_files),
      copyright_message(copyright_message.value_or("")),
      logo_path(logo_path.value_or("")),
      machine_speed_spm(valid_machine_speed(machine_speed_spm)),
      bobbin_thread_ratio(valid_bobbin_ratio(bobbin_ratio)),
      include_summary_page(include_summary_page) {
  _setup_custom_styles();
}

analysis::SharedPattern PDFGenerator::_get_pattern(const std::string& file_path) {
  return _pattern_cache.get(file_path);
}

// A full-path key wins over a file-name key; a file-name key serves that name in any folder.
std::optional<std::string> PDFGenerator::_resolve_note_for_file(
    const std::string& file_path) const {
  if (notes_map.empty()) return std::nullopt;
  auto lookup = [this](const std::string& key) -> std::optional<std::string> {
    for (const auto& [name, note] : notes_map) {
      if (name == key) return note;
    }
    return std::nullopt;
  };
  if (auto note = lookup(file_path)) return note;
  return lookup(formats::last_path_component(file_path));
}
