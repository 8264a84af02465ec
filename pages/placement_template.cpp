/*
 * Draws a design's placement template page: a heading with the scale, the stitches in their thread
 * colours, a cross-hair with ticks every 10 mm of the design, a start marker and a true-scale
 * ruler. The constructor derives the frame from the page less the margins and frame padding,
 * places the drawing area between a ruler band at the bottom and a heading band at the top, and
 * picks an integer divisor so that the design fits. Every draw step works in frame coordinates
 * with the origin at the frame's bottom left. placement_template_page builds the colour paths from
 * the pattern and wraps the template with a page break.
 */
#include "pages/placement_template.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pages/color_chart.h"
#include "platform/pdf/document_template.h"
#include "preview/design_preview.h"
#include "preview/thread_map.h"

namespace pages {
namespace {

using embroidery::kUnitsPerMillimetre;
// Coordinates are written to a tenth of a design unit (0.01 mm), which keeps the page small.
constexpr double kCoordinateSteps = 10.0;

// Bands above and below the drawing area.
constexpr double kHeadingBand = 48;
// The ruler band is at the frame's bottom; the heading band is at its top.
constexpr double kRulerBand = 40;

constexpr double kTitleSize = 14;
constexpr double kReducedScaleSize = 28;
constexpr double kNoteSize = 9;
constexpr double kLabelSize = 8;

constexpr double kDesignLineWidth = 0.5;
constexpr double kGuideLineWidth = 0.4;
constexpr pdf::Color kGuideGrey = pdf::rgb8(0x60, 0x60, 0x60);
constexpr pdf::Color kStartRed = pdf::rgb8(0xD0, 0x10, 0x10);

constexpr double kTickSpacingMillimetres = 10;
// With 10 mm spacing, every fifth tick falls on each 50 mm of the design.
constexpr int kLongTickEvery = 5;  // ticks: every fifth is longer
constexpr double kTickHalfLength = 3;
constexpr double kLongTickHalfLength = 6;
constexpr double kStartCircleMillimetres = 3;

constexpr double kRulerLineY = 24;
constexpr double kRulerLabelBaseline = 12;
constexpr double kRulerMillimetreTick = 3;
constexpr double kRulerHalfCentimetreTick = 5;
constexpr double kRulerCentimetreTick = 8;

// Rounds to the coordinate grid: 123.456 becomes round(1234.56) / 10 = 123.5.
double on_grid(double coordinate) {
  return std::round(coordinate * kCoordinateSteps) / kCoordinateSteps;
}

// The width is measured in the canvas's current font, so the font must be set before the call.
void draw_right_aligned(pdf::Canvas& canvas, double right, double y, const std::string& text) {
  canvas.draw_string(right - canvas.string_width(text), y, text);
}

}  // namespace

// The smallest whole divisor that fits both sides. A design 300 points wide in a 200-point area
// needs 1.5 and gets 2. A design that fits, or an area that is not positive (including NaN, which
// fails > 0), gets 1.
int template_scale_divisor(double design_width, double design_height, double area_width,
                           double area_height) {
  if (!(area_width > 0) || !(area_height > 0)) return 1;
  const double needed = std::max(design_width / area_width, design_height / area_height);
  if (!(needed > 1)) return 1;
  return static_cast<int>(std::ceil(needed));
}

PlacementTemplate::PlacementTemplate(const PageLayout& layout, analysis::SharedPattern pattern,
                                     std::vector<preview::ColorPath> paths,
                                     const analysis::DesignDetails& details)
    : pattern_(std::move(pattern)),
      paths_(std::move(paths)),
      filename_(details.filename),
      start_point_(details.start_point),
      bounds_(embroidery::pattern_bounds(*pattern_)) {
  const pdf::Margins& margins = layout.margins();
  // Frame padding is taken off both sides, as it is from the height below.
  frame_width_ = layout.page_size().width - margins.left - margins.right - 2 * pdf::kFramePadding;
  frame_height_ = layout.page_size().height - margins.top - margins.bottom - 2 * pdf::kFramePadding;
  area_bottom_ = kRulerBand;
  area_top_ = frame_height_ - kHeadingBand;
  // Points per design unit at 1:1; the bounds are converted with it before they are compared with
  // the area in points.
  const double true_scale = kPointsPerMillimetre / kUnitsPerMillimetre;
  scale_divisor_ =
      template_scale_divisor(bounds_.width() * true_scale, bounds_.height() * true_scale,
                             frame_width_, area_top_ - area_bottom_);
}

// Points per design unit after the divisor is applied.
double PlacementTemplate::points_per_unit() const {
  return kPointsPerMillimetre / kUnitsPerMillimetre / scale_divisor_;
}

// Later steps paint over earlier ones, so the cross-hair and start marker lie on top of the
// stitches.
void PlacementTemplate::draw() {
  draw_heading();
  draw_design();
  draw_cross_hair();
  draw_start_point();
  draw_ruler();
}

void PlacementTemplate::draw_heading() {
  pdf::Canvas& canvas = this->canvas();
  // The title's baseline sits one title size below the frame's top.
  const double title_baseline = frame_height_ - kTitleSize;
  canvas.set_fill_color(pdf::kBlack);
  canvas.set_font(pdf::StandardFont::helvetica_bold, kTitleSize);
  canvas.draw_string(0, title_baseline, "Placement Template: " + filename_);
  const std::string scale = "Scale 1:" + std::to_string(scale_divisor_);
  canvas.set_font(pdf::StandardFont::helvetica, kNoteSize);
  // At 1:1 the scale shares the title line; a reduced scale is printed larger on its own at the
  // top right.
  if (scale_divisor_ == 1) {
    canvas.draw_string(0, title_baseline - 2 * kNoteSize,
                       "Print at actual size (100%, no fitting to the page); the ruler below "
                       "must measure 50 mm. Cross-hair ticks every 10 mm.");
    canvas.set_font(pdf::StandardFont::helvetica_bold, kTitleSize);
    draw_right_aligned(canvas, frame_width_, title_baseline, scale + " (actual size)");
    return;
  }
  canvas.draw_string(0, title_baseline - 2 * kNoteSize,
                     "Reduced to fit the page: NOT actual size. Cross-hair ticks every 10 mm of "
                     "the design; the ruler below still measures 50 mm.");
  canvas.set_font(pdf::StandardFont::helvetica_bold, kReducedScaleSize);
  draw_right_aligned(canvas, frame_width_, frame_height_ - kReducedScaleSize, scale);
}

// The stitches in the design's own units, mapped onto the page by one transform: whole units
// make short numbers, so a design of many stitches still makes a small page.
void PlacementTemplate::draw_design() {
  pdf::Canvas& canvas = this->canvas();
  const double scale = points_per_unit();
  const double centre_x = (bounds_.min_x + bounds_.max_x) / 2;
  const double centre_y = (bounds_.min_y + bounds_.max_y) / 2;
  canvas.save_state();
  // Design y grows downward, page y upward.
  canvas.transform(scale, 0, 0, -scale, frame_width_ / 2 - centre_x * scale,
                   (area_bottom_ + area_top_) / 2 + centre_y * scale);
  // The line width is given in design units under the transform, so dividing by the scale yields
  // 0.5 points on the page.
  canvas.set_line_width(kDesignLineWidth / scale);
  const embroidery::StitchList& stitches = pattern_->stitches;
  for (const preview::ColorPath& path : paths_) {
    bool drawn = false;
    for (const preview::StitchRun& run : path.runs) {
      // A run of fewer than two stitches has no segment. Each path sets its colour once, starts a
      // subpath at each run and is stroked once, and only if a run was drawn.
      if (run.size() < 2) continue;
      if (!drawn) canvas.set_stroke_color(pdf_color(path.color));
      drawn = true;
      canvas.move_to(on_grid(stitches[run.first].x), on_grid(stitches[run.first].y));
      // A run covers the stitches from first up to, but not including, end.
      for (std::size_t at = run.first + 1; at < run.end; ++at) {
        canvas.line_to(on_grid(stitches[at].x), on_grid(stitches[at].y));
      }
    }
    if (drawn) canvas.stroke_path();
  }
  canvas.restore_state();
}

void PlacementTemplate::draw_cross_hair() {
  pdf::Canvas& canvas = this->canvas();
  const double centre_x = frame_width_ / 2;
  const double centre_y = (area_bottom_ + area_top_) / 2;
  canvas.set_stroke_color(kGuideGrey);
  canvas.set_line_width(kGuideLineWidth);
  canvas.draw_line(0, centre_y, frame_width_, centre_y);
  canvas.draw_line(centre_x, area_bottom_, centre_x, area_top_);
  // The spacing shrinks with the divisor, so a tick still marks 10 mm of the design; at 1:2 ticks
  // sit half as far apart.
  const double spacing = kTickSpacingMillimetres * kPointsPerMillimetre / scale_divisor_;
  // The loop runs until neither arm has room. The horizontal arm needs room only to the frame's
  // half-width; the vertical arm needs room both above and below the centre.
  for (int tick = 1;; ++tick) {
    const double offset = tick * spacing;
    const bool across = offset <= centre_x;
    const bool along = centre_y + offset <= area_top_ && centre_y - offset >= area_bottom_;
    if (!across && !along) break;
    const double half = tick % kLongTickEvery == 0 ? kLongTickHalfLength : kTickHalfLength;
    if (across) {
      canvas.draw_line(centre_x - offset, centre_y - half, centre_x - offset, centre_y + half);
      canvas.draw_line(centre_x + offset, centre_y - half, centre_x + offset, centre_y + half);
    }
    if (along) {
      canvas.draw_line(centre_x - half, centre_y - offset, centre_x + half, centre_y - offset);
      canvas.draw_line(centre_x - half, centre_y + offset, centre_x + half, centre_y + offset);
    }
  }
}

void PlacementTemplate::draw_start_point() {
  if (!start_point_) return;
  pdf::Canvas& canvas = this->canvas();
  const double scale = points_per_unit();
  // The start point is in millimetres and is turned into design units, then centred and scaled as
  // the stitches are. The y offset is subtracted because page y grows upward.
  const double x =
      frame_width_ / 2 +
      (start_point_->x * kUnitsPerMillimetre - (bounds_.min_x + bounds_.max_x) / 2) * scale;
  const double y =
      (area_bottom_ + area_top_) / 2 -
      (start_point_->y * kUnitsPerMillimetre - (bounds_.min_y + bounds_.max_y) / 2) * scale;
  // The marker's radius ignores the divisor, so it keeps one size at every scale.
  const double radius = kStartCircleMillimetres * kPointsPerMillimetre;
  canvas.set_stroke_color(kStartRed);
  canvas.set_fill_color(kStartRed);
  canvas.set_line_width(1);
  canvas.stroke_circle(x, y, radius);
  canvas.draw_line(x - radius, y, x + radius, y);
  canvas.draw_line(x, y - radius, x, y + radius);
  canvas.set_font(pdf::StandardFont::helvetica_bold, kLabelSize);
  canvas.draw_string(x + radius + 2, y + radius, "Start");
  // The fill is set back to black so that later text is not red.
  canvas.set_fill_color(pdf::kBlack);
}

// Always at true scale, whatever the design's scale: it checks the printer, not the design.
void PlacementTemplate::draw_ruler() {
  pdf::Canvas& canvas = this->canvas();
  // No divisor is applied here, so the ruler's length is at true scale.
  const double length = kRulerMillimetres * kPointsPerMillimetre;
  canvas.set_stroke_color(pdf::kBlack);
  canvas.set_line_width(kGuideLineWidth);
  canvas.draw_line(0, kRulerLineY, length, kRulerLineY);
  canvas.set_font(pdf::StandardFont::helvetica, kLabelSize);
  const int millimetres = static_cast<int>(kRulerMillimetres);
  for (int mm = 0; mm <= millimetres; ++mm) {
    const double x = mm * kPointsPerMillimetre;
    // For example, mm 10 gets the 8-point tick, mm 15 the 5-point tick and mm 3 the 3-point tick.
    const double tick = mm % 10 == 0  ? kRulerCentimetreTick
                        : mm % 5 == 0 ? kRulerHalfCentimetreTick
                                      : kRulerMillimetreTick;
    canvas.draw_line(x, kRulerLineY, x, kRulerLineY + tick);
    if (mm % 10 == 0) canvas.draw_centred_string(x, kRulerLabelBaseline, std::to_string(mm));
  }
  canvas.draw_string(length + 8, kRulerLabelBaseline, "mm");
  canvas.draw_string(length + 28, kRulerLineY,
                     "Check with a ruler: this scale measures 50 mm when printed at actual size.");
}

pdf::FlowableList placement_template_page(const PageLayout& layout, analysis::SharedPattern pattern,
                                          const std::string& file_path,
                                          const analysis::DesignDetails& details) {
  // The thread map and colour paths are built from *pattern before the pattern is moved into the
  // template below, which leaves the local pointer empty.
  const preview::ThreadMap threads = preview::build_thread_map(*pattern);
  std::vector<preview::ColorPath> paths = preview::collect_color_paths(
      *pattern, threads, preview::design_render_flags(*pattern, file_path, details));
  pdf::FlowableList page;
  page.push_back(
      std::make_unique<PlacementTemplate>(layout, std::move(pattern), std::move(paths), details));
  // The break makes whatever follows the template start on a new page.
  page.push_back(std::make_unique<pdf::PageBreak>());
  return page;
}

}  // namespace pages
