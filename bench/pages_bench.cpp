// Spec-sheet page layout: the design sections of 100 real designs (details and previews worked out
// beforehand, as the content assembly does) laid out and written as one PDF each, on one thread,
// with the header of a copyright line and a logo. Prints pages per second.
//
// Usage: pages_bench [designs] [rounds]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "bench/best_time.h"
#include "bench/sample_designs.h"
#include "pages/design_section.h"
#include "pages/page_layout.h"
#include "platform/pdf/pdf_merger.h"
#include "platform/raster/png_encoder.h"
#include "platform/raster/rgba_canvas.h"
#include "preview/design_preview.h"

namespace {

namespace fs = std::filesystem;

// A 600 x 200 logo with a gradient, so that preparing it has real work to do.
std::string write_logo(const fs::path& directory) {
  raster::RgbaCanvas canvas(600, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 600; ++x)
      canvas.set_pixel(
          x, y, {static_cast<std::uint8_t>(x * 255 / 600), static_cast<std::uint8_t>(y), 180, 255});
  const std::vector<std::uint8_t> png = raster::encode_png(canvas);
  const fs::path path = directory / "logo.png";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(png.data(), 1, png.size(), file);
  std::fclose(file);
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  const fs::path directory = fs::temp_directory_path() / "pages_bench";
  fs::create_directories(directory);

  const pages::PageLayout layout(
      {.copyright_message = "Bench Studio", .logo_path = write_logo(directory)});
  analysis::PatternCache cache;
  std::vector<analysis::DesignEntry> entries;
  for (const std::string& path : sample_design_list(count)) {
    auto details = analysis::read_design_details(cache, path, layout.settings());
    if (!details) continue;
    details->preview_image_bytes =
        preview::design_preview_image(cache, path, layout.preview_width(), false);
    entries.emplace_back(path, std::move(*details));
  }

  const double best = best_seconds(rounds, [&] {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      layout.build_document(
          (directory / (std::to_string(i) + ".pdf")).string(),
          pages::design_section(layout, cache, entries[i].first, entries[i].second));
    }
  });
  pdf::PdfMerger merger;
  for (std::size_t i = 0; i < entries.size(); ++i)
    merger.append(directory / (std::to_string(i) + ".pdf"));
  const int pages = merger.page_count();
  merger.close();
  fs::remove_all(directory);

  std::printf("design sections of %zu real designs, %d pages (best of %d rounds)\n", entries.size(),
              pages, rounds);
  std::printf("  %.1f ms, %.0f pages/s, %.0f designs/s\n", best * 1e3, pages / best,
              static_cast<double>(entries.size()) / best);
  return 0;
}
