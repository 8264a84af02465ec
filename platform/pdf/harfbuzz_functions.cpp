#include "platform/pdf/harfbuzz_functions.h"

#include <dlfcn.h>

#include <string>

#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

// HarfBuzz has kept this soname since its first release; the subsetter's library loads the
// shaping library it is built on, whose functions are found through the same handle.
constexpr const char* kLibraryName = "libharfbuzz-subset.so.0";

template <typename Function>
void resolve(void* library, const char* name, Function& function) {
  void* symbol = dlsym(library, name);
  if (symbol == nullptr) {
    throw PdfError(std::string("cannot use ") + kLibraryName + ": it has no " + name);
  }
  function = reinterpret_cast<Function>(symbol);
}

HarfBuzzFunctions load() {
  // Never unloaded: the functions stay valid for the rest of the process.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    throw PdfError(std::string("cannot load ") + kLibraryName +
                   (reason != nullptr ? std::string(": ") + reason : std::string()));
  }
  HarfBuzzFunctions functions{};
  resolve(library, "hb_blob_create_from_file_or_fail", functions.blob_create_from_file_or_fail);
  resolve(library, "hb_blob_destroy", functions.blob_destroy);
  resolve(library, "hb_blob_get_data", functions.blob_get_data);
  resolve(library, "hb_face_create", functions.face_create);
  resolve(library, "hb_face_destroy", functions.face_destroy);
  resolve(library, "hb_face_get_glyph_count", functions.face_get_glyph_count);
  resolve(library, "hb_face_get_upem", functions.face_get_upem);
  resolve(library, "hb_face_reference_blob", functions.face_reference_blob);
  resolve(library, "hb_font_create", functions.font_create);
  resolve(library, "hb_font_make_immutable", functions.font_make_immutable);
  resolve(library, "hb_font_get_nominal_glyph", functions.font_get_nominal_glyph);
  resolve(library, "hb_font_get_glyph_h_advance", functions.font_get_glyph_h_advance);
  resolve(library, "hb_set_add", functions.set_add);
  resolve(library, "hb_subset_input_create_or_fail", functions.subset_input_create_or_fail);
  resolve(library, "hb_subset_input_unicode_set", functions.subset_input_unicode_set);
  resolve(library, "hb_subset_input_set_flags", functions.subset_input_set_flags);
  resolve(library, "hb_subset_input_destroy", functions.subset_input_destroy);
  resolve(library, "hb_subset_or_fail", functions.subset_or_fail);
  return functions;
}

}  // namespace

const HarfBuzzFunctions& harfbuzz_functions() {
  static const HarfBuzzFunctions functions = load();
  return functions;
}

}  // namespace pdf
