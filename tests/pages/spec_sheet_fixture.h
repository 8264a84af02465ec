#pragma once
// Spec-sheet pages built into real PDFs in a scratch directory, so tests read them back with
// independent tools (poppler, qpdf) as a reader of the page would.

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "analysis/pattern_cache.h"
#include "pages/design_section.h"
#include "pages/page_layout.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/pdf/pdf_inspection.h"
#include "tests/scratch_directory.h"

namespace pages::testing {

using pdf::testing::PlacedWord;

// A design sewn in the given thread colours, one block each: a zigzag of `stitches_per_block`
// stitches 2 mm long, with a jump between blocks.
inline embroidery::Pattern block_design(const std::vector<std::uint32_t>& colors,
                                        int stitches_per_block) {
  embroidery::Pattern pattern;
  for (std::size_t block = 0; block < colors.size(); ++block) {
    pattern.threadlist.push_back({colors[block], "Thread " + std::to_string(block + 1),
                                  std::to_string(1000 + block), "Madeira"});
    const double top = static_cast<double>(block) * 60;
    if (block > 0) {
      pattern.add(0, top, embroidery::COLOR_CHANGE);
      pattern.add(0, top, embroidery::JUMP);
    }
    for (int i = 0; i < stitches_per_block; ++i) pattern.add(i * 20, top + (i % 2) * 40);
  }
  pattern.end();
  return pattern;
}

// Settings from the option texts a run would be given.
inline analysis::SpecSheetSettings settings_with(const std::string& layout, bool charts = true) {
  return {.layout = analysis::page_orientation_named(layout), .include_color_charts = charts};
}

// A run's page layout with the cache its designs are read through.
struct SheetSetup {
  explicit SheetSetup(analysis::SpecSheetSettings settings = {}) : layout(std::move(settings)) {}

  std::optional<analysis::DesignDetails> details(const std::string& design_path) {
    return analysis::read_design_details(cache, design_path, layout.settings());
  }
  pdf::FlowableList section(const std::string& design_path,
                            const analysis::DesignDetails& design_details) {
    return pages::design_section(layout, cache, design_path, design_details);
  }

  pages::PageLayout layout;
  analysis::PatternCache cache;
};

class SpecSheetFixture {
 public:
  // Writes the design in the format its name's extension says.
  std::string design(const std::string& name, const embroidery::Pattern& pattern) const {
    const std::string path = scratch_.file(name);
    embroidery::write_any(pattern, path);
    return path;
  }

  // Builds the content into a PDF with the layout's pages and header.
  std::filesystem::path build(const PageLayout& layout, pdf::FlowableList content,
                              const std::string& name = "sheet.pdf") const {
    const std::string path = scratch_.file(name);
    layout.build_document(path, std::move(content));
    return path;
  }

  // One design's section, from its details, as a PDF.
  std::filesystem::path section(SheetSetup& sheet, const std::string& design_path) const {
    const auto details = sheet.details(design_path);
    EXPECT_TRUE(details.has_value());
    return build(sheet.layout, sheet.section(design_path, *details));
  }

  const ScratchDirectory& scratch() const { return scratch_; }

 private:
  ScratchDirectory scratch_;
};

// The words of a page joined by single spaces, in reading order.
inline std::string page_text(const std::vector<PlacedWord>& words, int page) {
  std::string text;
  for (const std::string& word : pdf::testing::page_words(words, page)) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace pages::testing
