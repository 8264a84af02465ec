#pragma once
// The elements a document template places top to bottom in its frame. An element says how
// much room it needs (`wrap`), draws itself (`draw`) with the origin at its lower-left corner,
// and may split into a part that fits and the rest, which goes on the next page.

#include <memory>
#include <vector>

#include "platform/pdf/canvas.h"

namespace pdf {

struct Size {
  double width = 0.0;
  double height = 0.0;
};

// Where an element narrower or wider than the frame sits across it.
enum class HorizontalAlignment { left, centre, right };

class Flowable;
using FlowableList = std::vector<std::unique_ptr<Flowable>>;

class Flowable {
 public:
  Flowable() = default;
  virtual ~Flowable() = default;
  Flowable(const Flowable&) = delete;
  Flowable& operator=(const Flowable&) = delete;

  // The size the element takes when given this much room. Called before `draw` and `split`,
  // possibly more than once.
  virtual Size wrap(double available_width, double available_height) = 0;

  // Draws on `canvas()`, the origin at the element's lower-left corner.
  virtual void draw() = 0;

  // Splits the element for a frame that has only `available_height` left: answers the part
  // that fits followed by the rest, or nothing when no part fits there. When `frame_is_empty`,
  // a fresh page has no more room to offer, so the first part must hold at least one unit
  // (a line, a row) even if that overflows. The default cannot split.
  virtual FlowableList split(double available_width, double available_height, bool frame_is_empty);

  virtual double space_before() const { return 0.0; }
  virtual double space_after() const { return 0.0; }
  virtual HorizontalAlignment alignment() const { return HorizontalAlignment::left; }
  virtual bool is_page_break() const { return false; }

  // Draws with the origin moved to (x, y), the graphics state saved around it.
  void draw_on(Canvas& canvas, double x, double y);

 protected:
  // The canvas being drawn on; only valid inside `draw`.
  Canvas& canvas();

 private:
  Canvas* canvas_ = nullptr;
};

// Vertical room of a fixed height.
class Spacer : public Flowable {
 public:
  Spacer(double width, double height) : width_(width), height_(height) {}
  explicit Spacer(double height) : Spacer(0.0, height) {}

  Size wrap(double, double) override { return {width_, height_}; }
  void draw() override {}

 private:
  double width_;
  double height_;
};

// Ends the current page; on a page where nothing has been placed it does nothing.
class PageBreak : public Flowable {
 public:
  Size wrap(double, double) override { return {}; }
  void draw() override {}
  bool is_page_break() const override { return true; }
};

}  // namespace pdf
