#pragma once
// Places elements top to bottom in the frame of successive pages.
//
// Rules: an element's space before is dropped at the top of a frame; an element that does not
// fit the rest of the frame is split there if it can be, otherwise it moves to a fresh page;
// one that does not fit even a fresh page is split to the page if it can be, otherwise placed
// there anyway and left to overflow, so layout always moves on. Pages begin only when something
// is placed on them, so a page break on an untouched page, or at the end, makes no blank page.

#include <functional>
#include <memory>
#include <vector>

#include "platform/pdf/canvas.h"
#include "platform/pdf/flowable.h"

namespace pdf {

struct FrameBox {
  double left = 0.0;
  double bottom = 0.0;
  double width = 0.0;
  double height = 0.0;
};

class PageFlow {
 public:
  // Starts a new page and answers its canvas; the flow calls it once per page, just before
  // the page's first element is placed.
  using PageStarter = std::function<Canvas&(int page_number)>;

  PageFlow(FrameBox frame, PageStarter start_page);

  // Where an element was drawn: its page (from 1) and the lower-left corner it was drawn at.
  struct Placement {
    int page = 0;
    Flowable* element = nullptr;
    double x = 0.0;
    double y = 0.0;
  };

  void place_all(FlowableList content);
  int page_count() const { return page_count_; }
  // Every element drawn, in drawing order; the flow keeps them, so they can be drawn again on
  // another document's pages.
  const std::vector<Placement>& placements() const { return placements_; }

 private:
  void place(std::unique_ptr<Flowable> element, FlowableList& pending);
  void begin_page();
  void end_page() { canvas_ = nullptr; }
  void draw(std::unique_ptr<Flowable> element, Size size, double space_before);
  double room() const { return top_ - frame_.bottom; }

  FrameBox frame_;
  PageStarter start_page_;
  Canvas* canvas_ = nullptr;  // the open page, or none
  double top_ = 0.0;          // where the next element's top (before its space) may go
  bool frame_is_empty_ = true;
  int page_count_ = 0;
  FlowableList drawn_;
  std::vector<Placement> placements_;
};

}  // namespace pdf
