/*
 * Lends an element its canvas only while draw runs, with the origin moved to (x, y); the default
 * split answers nothing.
 */
#include "platform/pdf/flowable.h"

#include "platform/pdf/pdf_error.h"

namespace pdf {

FlowableList Flowable::split(double, double, bool) {
  return {};
}

void Flowable::draw_on(Canvas& canvas, double x, double y) {
  canvas.save_state();
  canvas.translate(x, y);
  canvas_ = &canvas;
  try {
    draw();
  } catch (...) {
    // Cleared before rethrowing, so a later canvas() call throws instead of reaching a stale
    // canvas.
    canvas_ = nullptr;
    throw;
  }
  canvas_ = nullptr;
  canvas.restore_state();
}

Canvas& Flowable::canvas() {
  if (canvas_ == nullptr) throw PdfError("an element asked for its canvas outside drawing");
  return *canvas_;
}

}  // namespace pdf
