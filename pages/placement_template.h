#pragma once
// The placement template of a design: a page with the design drawn as vector lines in the
// colours of its preview at true scale, so that it can be printed, laid on the garment and used to
// place the hoop. A cross-hair through the design's centre with a tick every 10 mm, the start
// point and a 50 mm ruler (always at true scale, to check that the printer kept the scale) go
// with it. A design too large for the page is drawn at the largest of 1:2, 1:3, ... that fits,
// and the scale is printed large.

#include <optional>
#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "analysis/pattern_cache.h"
#include "pages/page_layout.h"
#include "platform/pdf/flowable.h"
#include "preview/color_paths.h"

namespace pages {

inline constexpr double kPointsPerMillimetre = 72.0 / 25.4;
inline constexpr double kRulerMillimetres = 50.0;

// The divisor n of the scale 1:n at which a design of this size in points fits an area of this
// size: 1 when it fits as it is, else the smallest whole number that makes it fit.
int template_scale_divisor(double design_width, double design_height, double area_width,
                           double area_height);

class PlacementTemplate : public pdf::Flowable {
 public:
  // `paths` are the design's stitches grouped by the preview's colours; the pattern keeps the
  // stitches they refer to.
  PlacementTemplate(const PageLayout& layout, analysis::SharedPattern pattern,
                    std::vector<preview::ColorPath> paths, const analysis::DesignDetails& details);

  // The whole frame: the template is a page of its own.
  pdf::Size wrap(double, double) override { return {frame_width_, frame_height_}; }
  void draw() override;

  int scale_divisor() const { return scale_divisor_; }

 private:
  void draw_heading();
  void draw_design();
  void draw_cross_hair();
  void draw_start_point();
  void draw_ruler();

  // Points on the page, in the element's own coordinates, per tenth of a millimetre of the design.
  double points_per_unit() const;

  analysis::SharedPattern pattern_;
  std::vector<preview::ColorPath> paths_;
  std::string filename_;
  std::optional<analysis::PointMm> start_point_;
  embroidery::Bounds bounds_;
  double frame_width_ = 0;
  double frame_height_ = 0;
  // The area the design is centred in, between the heading and the ruler.
  double area_bottom_ = 0;
  double area_top_ = 0;
  int scale_divisor_ = 1;
};

// The template page of the design and a page break after it; it goes on a fresh page.
pdf::FlowableList placement_template_page(const PageLayout& layout, analysis::SharedPattern pattern,
                                          const std::string& file_path,
                                          const analysis::DesignDetails& details);

}  // namespace pages
