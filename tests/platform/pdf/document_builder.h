#pragma once
// Shortcuts for tests that build small documents into a scratch directory.

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "platform/pdf/document_template.h"

namespace pdf::testing {

// A small page, so that renderings stay small: 400 x 300 pt, margins 20 all round.
inline constexpr PageSize kSmallPage{400.0, 300.0};
inline constexpr Margins kSmallMargins{20.0, 20.0, 20.0, 20.0};
// The edges of the small page's frame, in PDF points from the bottom left.
inline constexpr double kFrameLeft = 20 + kFramePadding;
inline constexpr double kFrameTop = 300 - 20 - kFramePadding;
inline constexpr double kFrameBottom = 20 + kFramePadding;
inline constexpr double kFrameWidth = 400 - 40 - 2 * kFramePadding;

template <typename... Elements>
FlowableList flowables(std::unique_ptr<Elements>... elements) {
  FlowableList list;
  (list.push_back(std::move(elements)), ...);
  return list;
}

// A page drawn by `draw` alone (through the first-page callback), on the small page.
inline void draw_single_page(const std::filesystem::path& path,
                             const std::function<void(Canvas&)>& draw, PageSize page = kSmallPage) {
  DocumentTemplate document(page, kSmallMargins);
  document.build(path, flowables(std::make_unique<Spacer>(0.0)),
                 [&](Canvas& canvas, const DocumentTemplate&) { draw(canvas); });
}

}  // namespace pdf::testing
