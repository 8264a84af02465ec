/*
 * Builds the PDF content of one design in a spec sheet, or the short page of a design that cannot
 * be read. design_section works in a fixed order: heading, the information list beside the
 * preview, a footnote, an optional damage notice and note, the colour section, an optional sewing
 * order, a page break and then an optional placement template page. The codec found from the
 * upper-cased format decides which colour texts appear. The pattern is read from the cache only
 * when the sewing order or the placement template needs it, and a failed read becomes a null
 * pattern so the rest of the section is still built.
 */
#include "pages/design_section.h"

#include <memory>

#include "conversion/path_names.h"
#include "pages/color_chart.h"
#include "pages/information_list.h"
#include "pages/page_styles.h"
#include "pages/placement_template.h"
#include "pages/sewing_order.h"
#include "pages/side_by_side_layout.h"
#include "platform/embroidery/format_table.h"
#include "platform/pdf/paragraph.h"
#include "platform/pdf/paragraph_markup.h"
#include "platform/text/letter_case.h"
#include "preview/design_preview.h"

namespace pages {
namespace {

using analysis::DesignDetails;

constexpr const char* kSimulatedFootnote =
    "*Preview is simulated; stitch rendering, thread usage, and timing are approximate.";

// A format with no codec is not counted as lacking colours; only a known codec whose
// carries_colors is false is.
bool lacks_color_information(const embroidery::FormatCodec* codec) {
  return codec != nullptr && !codec->carries_colors;
}

// An unknown format gets a chart; for a known codec its sheet_color_chart flag decides.
bool gets_color_chart(const embroidery::FormatCodec* codec) {
  return codec == nullptr || codec->sheet_color_chart;
}

// Line feeds of a note become line breaks once the rest is escaped.
std::string note_markup(const std::string& note) {
  std::string markup;
  // The whole note is escaped before any tag is added, so the note's own characters are escaped
  // while the added <br/> stays markup.
  for (const char c : pdf::escape_markup(note)) {
    if (c == '\n') {
      markup += "<br/>";
    } else {
      markup += c;
    }
  }
  return markup;
}

// The design as read for its details. None when it cannot be read again (the file changed on disk
// and no longer reads): the pages drawn from it are then left out, or go without the preview's
// colours.
analysis::SharedPattern pattern_of(analysis::PatternCache& cache, const std::string& file_path) {
  // Any std::exception from the cache becomes a null pattern, which every caller tests before use.
  try {
    return cache.get(file_path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

constexpr double kSpaceBeforeSewingOrder = 14;

std::unique_ptr<pdf::Paragraph> heading(const std::string& filename,
                                        const pdf::StyleSheet& styles) {
  // The filename is escaped so that characters such as & or < in a name cannot break the bold
  // markup.
  return std::make_unique<pdf::Paragraph>("<b>File: " + pdf::escape_markup(filename) + "</b>",
                                          *styles.get(std::string(kHeadingStyle)));
}

}  // namespace

pdf::FlowableList unreadable_section(const PageLayout& layout, const std::string& file_path,
                                     const std::string& failure) {
  const pdf::StyleSheet& styles = layout.styles();
  pdf::FlowableList section;
  // Only the last path component is shown, matching the bare filename that design_section takes
  // from the details.
  section.push_back(heading(conversion::last_path_component(file_path), styles));
  section.push_back(std::make_unique<pdf::Spacer>(6));
  section.push_back(std::make_unique<pdf::Paragraph>(
      "This design could not be read: " + pdf::escape_markup(failure),
      *styles.get(std::string(kBodyStyle))));
  // The break ends the page, so the next design starts on a new one.
  section.push_back(std::make_unique<pdf::PageBreak>());
  return section;
}

pdf::FlowableList design_section(const PageLayout& layout, analysis::PatternCache& cache,
                                 const std::string& file_path, const DesignDetails& details) {
  const analysis::SpecSheetSettings& settings = layout.settings();
  const pdf::StyleSheet& styles = layout.styles();
  // The codec lookup and every text that names the format use this upper-case form.
  const std::string format = text::to_upper_ascii(details.format);
  const embroidery::FormatCodec* codec = embroidery::codec_for_name(format);
  const auto body = styles.get(std::string(kBodyStyle));
  pdf::FlowableList section;
  section.push_back(heading(details.filename, styles));
  section.push_back(std::make_unique<pdf::Spacer>(6));

  // Preview bytes already in the details are used as they are; otherwise a preview is drawn now,
  // and its message, when there is one, replaces the details' alternative text.
  std::optional<std::string> alternative = details.image_alt_message;
  std::optional<analysis::JpegBytes> preview;
  if (details.preview_image_bytes) {
    preview = *details.preview_image_bytes;
  } else {
    preview::DesignPreview shown =
        preview::design_preview(cache, file_path, details, layout.preview_width());
    preview = std::move(shown.image);
    if (shown.message) alternative = std::move(shown.message);
  }
  section.push_back(std::make_unique<SideBySideLayout>(
      information_list(details, settings.machine_speed_spm, settings.bobbin_thread_ratio),
      layout.usable_width(), alternative, preview));
  section.push_back(std::make_unique<pdf::Spacer>(10));

  // The footnote is the no-colour-details line for a codec without colours, and the
  // simulated-preview line otherwise, including for unknown formats.
  const pdf::ParagraphStyle footnote = footnote_style(styles);
  section.push_back(std::make_unique<pdf::Paragraph>(
      lacks_color_information(codec)
          ? "*No colour details available in " + pdf::escape_markup(format) + "."
          : kSimulatedFootnote,
      footnote));
  if (details.damage) {
    section.push_back(std::make_unique<pdf::Paragraph>(
        "*Damaged design file: " + pdf::escape_markup(*details.damage) +
            "; only what could be read is shown.",
        footnote));
  }
  // An absent note and an empty note are both left out, together with their spacer.
  if (details.note && !details.note->empty()) {
    section.push_back(std::make_unique<pdf::Spacer>(6));
    section.push_back(
        std::make_unique<pdf::Paragraph>("<b>Notes:</b><br/>" + note_markup(*details.note), *body));
  }

  // The branch order matters: a codec without colours gets its paragraph even when charts are
  // disabled, because that test comes before the settings test. A codec that carries colours but
  // has sheet_color_chart false, with charts enabled and colours present, falls through to the
  // last branch.
  std::unique_ptr<pdf::Flowable> colour_section;
  if (settings.include_color_charts && !details.colors.empty() && !lacks_color_information(codec) &&
      gets_color_chart(codec)) {
    colour_section = color_chart(details.colors, layout.usable_width(), *body);
  } else if (lacks_color_information(codec)) {
    colour_section = std::make_unique<pdf::Paragraph>(
        "<b>No colour details available in " + pdf::escape_markup(format) + ".</b>", *body);
  } else if (!settings.include_color_charts) {
    colour_section = std::make_unique<pdf::Paragraph>("Color chart disabled in settings.", *body);
  } else {
    colour_section = std::make_unique<pdf::Paragraph>("No color information available.", *body);
  }
  // In landscape the colour section starts a new page; in portrait it follows the side-by-side
  // block after 14 points.
  if (layout.is_landscape()) {
    section.push_back(std::make_unique<pdf::PageBreak>());
  } else {
    section.push_back(std::make_unique<pdf::Spacer>(14));
  }
  section.push_back(std::move(colour_section));
  // Reading the pattern is skipped when neither later part needs it; it stays null when the file
  // no longer reads.
  const analysis::SharedPattern pattern =
      settings.include_sewing_order || settings.include_placement_template
          ? pattern_of(cache, file_path)
          : nullptr;
  if (settings.include_sewing_order) {
    section.push_back(std::make_unique<pdf::Spacer>(kSpaceBeforeSewingOrder));
    // Without a pattern the sewing order gets no swatch colours.
    const std::vector<preview::Rgb> swatches =
        pattern ? preview::color_block_colors(*pattern, file_path, details)
                : std::vector<preview::Rgb>{};
    for (auto& element :
         sewing_order_section(layout, details, swatches, lacks_color_information(codec))) {
      section.push_back(std::move(element));
    }
  }
  // This break ends the design's pages; the placement template page ends with a break of its own.
  section.push_back(std::make_unique<pdf::PageBreak>());
  // The template is left out when the pattern could not be read.
  if (settings.include_placement_template && pattern) {
    for (auto& element : placement_template_page(layout, pattern, file_path, details)) {
      section.push_back(std::move(element));
    }
  }
  return section;
}

}  // namespace pages
