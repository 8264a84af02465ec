// The header drawn at the start of every page: the copyright line at the top left and the logo
// in a 50-point box at the top right.
#include <ctime>
#include <string>

#include "pages/page_layout.h"

namespace pages {
namespace {

constexpr double kCopyrightFontSize = 8;
constexpr double kCopyrightBelowTop = 20;
constexpr double kLogoBox = 50;
constexpr double kLogoBoxBelowTop = 60;  // the box's bottom; its top is 10 pt below the page's

// Control characters have no glyph: a line break or tab would vanish and join the words around
// it, and DEL would print as a bullet. The line is one line, so each shows as a blank.
std::string with_controls_as_blanks(std::string text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
      text[at] = ' ';
    } else if (byte == 0xC2 && at + 1 < text.size() &&
               static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
      text.replace(at, 2, " ");  // a C1 control, U+0080 to U+009F
    }
  }
  return text;
}

int current_local_year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace

void PageLayout::draw_header(pdf::Canvas& canvas, const pdf::DocumentTemplate& document) const {
  canvas.save_state();
  const double page_width = document.page_size().width;
  const double page_height = document.page_size().height;
  const std::string& copyright_message = settings_.copyright_message;
  if (!copyright_message.empty()) {
    canvas.set_font(pdf::StandardFont::helvetica, kCopyrightFontSize);
    canvas.draw_string(document.left_margin(), page_height - kCopyrightBelowTop,
                       "\u00a9 " + with_controls_as_blanks(copyright_message) + " " +
                           std::to_string(current_local_year()));
  }
  if (logo_) {
    canvas.draw_image(*logo_, page_width - document.right_margin() - kLogoBox,
                      page_height - kLogoBoxBelowTop, kLogoBox, kLogoBox);
  }
  canvas.restore_state();
}

}  // namespace pages
