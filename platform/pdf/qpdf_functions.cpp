#include "platform/pdf/qpdf_functions.h"

#include <dlfcn.h>

#include <string>

#include "platform/pdf/pdf_error.h"

namespace pdf {

namespace {

// The library the build found; its soname is what the dynamic linker would have recorded.
constexpr const char* kLibraryName = QPDF_LIBRARY_SONAME;

template <typename Function>
void resolve(void* library, const char* name, Function& function) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    throw PdfError(std::string("cannot merge PDFs: ") + kLibraryName + " has no " + name);
  }
  function = reinterpret_cast<Function>(symbol);
}

QpdfFunctions load() {
  // Never unloaded: the functions stay valid for the rest of the process.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    throw PdfError(std::string("cannot merge PDFs: cannot load ") + kLibraryName +
                   (reason != nullptr ? std::string(": ") + reason : std::string()));
  }
  QpdfFunctions functions{};
  resolve(library, "qpdf_init", functions.init);
  resolve(library, "qpdf_cleanup", functions.cleanup);
  resolve(library, "qpdf_silence_errors", functions.silence_errors);
  resolve(library, "qpdf_set_suppress_warnings", functions.set_suppress_warnings);
  resolve(library, "qpdf_has_error", functions.has_error);
  resolve(library, "qpdf_get_error", functions.get_error);
  resolve(library, "qpdf_get_error_full_text", functions.get_error_full_text);
  resolve(library, "qpdf_empty_pdf", functions.empty_pdf);
  resolve(library, "qpdf_read", functions.read);
  resolve(library, "qpdf_read_memory", functions.read_memory);
  resolve(library, "qpdf_get_num_pages", functions.get_num_pages);
  resolve(library, "qpdf_get_page_n", functions.get_page_n);
  resolve(library, "qpdf_add_page", functions.add_page);
  resolve(library, "qpdf_init_write", functions.init_write);
  resolve(library, "qpdf_init_write_memory", functions.init_write_memory);
  resolve(library, "qpdf_set_deterministic_ID", functions.set_deterministic_id);
  resolve(library, "qpdf_write", functions.write);
  resolve(library, "qpdf_get_buffer_length", functions.get_buffer_length);
  resolve(library, "qpdf_get_buffer", functions.get_buffer);
  return functions;
}

}  // namespace

const QpdfFunctions& qpdf_functions() {
  // A failed load throws out of the initialiser, so the next merge tries again.
  static const QpdfFunctions functions = load();
  return functions;
}

}  // namespace pdf
