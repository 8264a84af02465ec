#pragma once
// The few functions of libqpdf's C interface that the merger uses, loaded the first time a merge
// starts rather than when the program starts. libqpdf brings its crypto library and that
// library's seven dependencies with it; linked in, they cost every run of the backend about
// 11 ms of start-up (mapping and relocating them), most of a conversion's time, although only
// a combined spec sheet merges.

#include <qpdf/qpdf-c.h>

namespace pdf {

struct QpdfFunctions {
  decltype(&qpdf_init) init;
  decltype(&qpdf_cleanup) cleanup;
  decltype(&qpdf_silence_errors) silence_errors;
  decltype(&qpdf_set_suppress_warnings) set_suppress_warnings;
  decltype(&qpdf_has_error) has_error;
  decltype(&qpdf_get_error) get_error;
  decltype(&qpdf_get_error_full_text) get_error_full_text;
  decltype(&qpdf_empty_pdf) empty_pdf;
  decltype(&qpdf_read) read;
  decltype(&qpdf_read_memory) read_memory;
  decltype(&qpdf_get_num_pages) get_num_pages;
  decltype(&qpdf_get_page_n) get_page_n;
  decltype(&qpdf_add_page) add_page;
  decltype(&qpdf_init_write) init_write;
  decltype(&qpdf_init_write_memory) init_write_memory;
  decltype(&qpdf_set_deterministic_ID) set_deterministic_id;
  decltype(&qpdf_write) write;
  decltype(&qpdf_get_buffer_length) get_buffer_length;
  decltype(&qpdf_get_buffer) get_buffer;
};

// Loads libqpdf once per process; throws PdfError when it cannot be loaded.
const QpdfFunctions& qpdf_functions();

}  // namespace pdf
