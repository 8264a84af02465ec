/*
 * Lays out a list of flowables down the frame of page after page, opening each page through the
 * PageStarter only when something is placed on it. place_all keeps the work as a stack in reverse,
 * so parts produced by a split go back in front of the rest. place decides whether each element is
 * drawn, split or moved. draw positions the element, lowers top_ and records a Placement, while
 * drawn_ keeps the element alive. canvas_, top_ and frame_is_empty_ carry the page state between
 * these steps.
 */
#include "platform/pdf/page_flow.h"

#include <algorithm>
#include <iterator>

#include "platform/pdf/fit_tolerance.h"

namespace pdf {
namespace {

// Puts `elements` in front of what is pending (which is kept in reverse, the next at the back).
void push_front(FlowableList elements, FlowableList& pending) {
  // Inserting in reverse puts the first of `elements` at the back, so it is popped next; pending
  // [c] plus {a, b} becomes [c, b, a].
  pending.insert(pending.end(), std::make_move_iterator(elements.rbegin()),
                 std::make_move_iterator(elements.rend()));
}

}  // namespace

PageFlow::PageFlow(FrameBox frame, PageStarter start_page)
    : frame_(frame), start_page_(std::move(start_page)) {}

void PageFlow::place_all(FlowableList content) {
  FlowableList pending;
  push_front(std::move(content), pending);
  while (!pending.empty()) {
    std::unique_ptr<Flowable> element = std::move(pending.back());
    pending.pop_back();
    // Null entries in the content are skipped.
    if (element) place(std::move(element), pending);
  }
}

void PageFlow::place(std::unique_ptr<Flowable> element, FlowableList& pending) {
  if (element->is_page_break()) {
    end_page();
    return;
  }
  if (canvas_ == nullptr) begin_page();
  const double space_before = frame_is_empty_ ? 0.0 : element->space_before();
  const double available = room() - space_before;
  const Size size = element->wrap(frame_.width, available);
  if (size.height <= available + kFitTolerance) {
    draw(std::move(element), size, space_before);
    return;
  }

  // An empty result means the element cannot be split at this height.
  FlowableList parts = element->split(frame_.width, available, frame_is_empty_);
  if (!parts.empty() && frame_is_empty_) {
    // A fresh page offers no more room: the first part goes here whatever its size.
    const Size first_size = parts.front()->wrap(frame_.width, available);
    draw(std::move(parts.front()), first_size, space_before);
    parts.erase(parts.begin());
  }
  if (!parts.empty()) {
    push_front(std::move(parts), pending);
    return;
  }
  if (frame_is_empty_) {
    draw(std::move(element), size, space_before);
    return;
  }
  // The page is closed and the element goes back on top of the stack. The next round opens a fresh
  // page, where frame_is_empty_ guarantees it is placed one way or another.
  end_page();
  pending.push_back(std::move(element));
}

void PageFlow::begin_page() {
  // page_count_ is incremented first, so pages are numbered from 1.
  canvas_ = &start_page_(++page_count_);
  top_ = frame_.bottom + frame_.height;
  frame_is_empty_ = true;
}

void PageFlow::draw(std::unique_ptr<Flowable> element, Size size, double space_before) {
  double x = frame_.left;
  // A 100-wide element in a 300-wide frame whose left edge is at 50 is centred at x = 50 + 100 =
  // 150.
  if (element->alignment() == HorizontalAlignment::centre) x += (frame_.width - size.width) / 2;
  if (element->alignment() == HorizontalAlignment::right) x += frame_.width - size.width;
  const double y = top_ - space_before - size.height;
  element->draw_on(*canvas_, x, y);
  // An element that overflowed leaves the frame full.
  top_ = std::max(frame_.bottom, y - element->space_after());
  frame_is_empty_ = false;
  // element.get() stays valid because drawn_ takes ownership of the element next.
  placements_.push_back({page_count_, element.get(), x, y});
  drawn_.push_back(std::move(element));
}

}  // namespace pdf
