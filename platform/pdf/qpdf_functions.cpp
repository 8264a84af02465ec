/*
 * Loads libqpdf through SharedLibrary and fills a table of function pointers, one per C entry
 * point the merger calls. load() resolves each name into its field, and qpdf_functions() keeps the
 * filled table in a function-local static, so every later call returns that same table without
 * touching the library again.
 */
#include "platform/pdf/qpdf_functions.h"

#include "platform/pdf/shared_library.h"

namespace pdf {

namespace {

// The SharedLibrary goes out of scope at the end of load, but it never closes its handle, so the
// resolved pointers stay usable; a missing name throws and no table is kept.
QpdfFunctions load() {
  const SharedLibrary library(QPDF_LIBRARY_SONAME, "cannot merge PDFs");
  QpdfFunctions functions{};
  library.resolve("qpdf_init", functions.init);
  library.resolve("qpdf_cleanup", functions.cleanup);
  library.resolve("qpdf_silence_errors", functions.silence_errors);
  library.resolve("qpdf_set_suppress_warnings", functions.set_suppress_warnings);
  library.resolve("qpdf_has_error", functions.has_error);
  library.resolve("qpdf_get_error", functions.get_error);
  library.resolve("qpdf_get_error_full_text", functions.get_error_full_text);
  library.resolve("qpdf_empty_pdf", functions.empty_pdf);
  library.resolve("qpdf_read", functions.read);
  library.resolve("qpdf_read_memory", functions.read_memory);
  library.resolve("qpdf_get_num_pages", functions.get_num_pages);
  library.resolve("qpdf_get_page_n", functions.get_page_n);
  library.resolve("qpdf_add_page", functions.add_page);
  library.resolve("qpdf_init_write", functions.init_write);
  library.resolve("qpdf_init_write_memory", functions.init_write_memory);
  library.resolve("qpdf_set_deterministic_ID", functions.set_deterministic_id);
  library.resolve("qpdf_write", functions.write);
  library.resolve("qpdf_get_buffer_length", functions.get_buffer_length);
  library.resolve("qpdf_get_buffer", functions.get_buffer);
  return functions;
}

}  // namespace

const QpdfFunctions& qpdf_functions() {
  // A failed load throws out of the initialiser, so the next merge tries again.
  static const QpdfFunctions functions = load();
  return functions;
}

}  // namespace pdf
