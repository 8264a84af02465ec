/*
 * Opens a library by soname with dlopen and looks up its symbols with dlsym, turning each failure
 * into a PdfError that starts with the caller's purpose.
 */
#include "platform/pdf/shared_library.h"

#include <dlfcn.h>

#include "platform/pdf/pdf_error.h"

namespace pdf {

// RTLD_NOW binds every reference when the library loads, so a missing dependency fails here rather
// than at a later call.
SharedLibrary::SharedLibrary(std::string soname, std::string purpose)
    : soname_(std::move(soname)),
      purpose_(std::move(purpose)),
      handle_(dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw PdfError(purpose_ + ": cannot load " + soname_ +
                   (reason != nullptr ? std::string(": ") + reason : std::string()));
  }
}

void* SharedLibrary::symbol(const char* name) const {
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) throw PdfError(purpose_ + ": " + soname_ + " has no " + name);
  return symbol;
}

}  // namespace pdf
