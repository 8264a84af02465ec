#include "platform/pdf/harfbuzz_functions.h"

#include "platform/pdf/shared_library.h"

namespace pdf {
namespace {

// HarfBuzz has kept this soname since its first release; the subsetter's library loads the
// shaping library it is built on, whose functions are found through the same handle.
constexpr const char* kLibraryName = "libharfbuzz-subset.so.0";

HarfBuzzFunctions load() {
  const SharedLibrary library(kLibraryName, "cannot use the font of other scripts");
  HarfBuzzFunctions functions{};
  library.resolve("hb_blob_create_from_file_or_fail", functions.blob_create_from_file_or_fail);
  library.resolve("hb_blob_destroy", functions.blob_destroy);
  library.resolve("hb_blob_get_data", functions.blob_get_data);
  library.resolve("hb_face_create", functions.face_create);
  library.resolve("hb_face_destroy", functions.face_destroy);
  library.resolve("hb_face_get_glyph_count", functions.face_get_glyph_count);
  library.resolve("hb_face_get_upem", functions.face_get_upem);
  library.resolve("hb_face_reference_blob", functions.face_reference_blob);
  library.resolve("hb_font_create", functions.font_create);
  library.resolve("hb_font_make_immutable", functions.font_make_immutable);
  library.resolve("hb_font_get_nominal_glyph", functions.font_get_nominal_glyph);
  library.resolve("hb_font_get_glyph_h_advance", functions.font_get_glyph_h_advance);
  library.resolve("hb_set_add", functions.set_add);
  library.resolve("hb_subset_input_create_or_fail", functions.subset_input_create_or_fail);
  library.resolve("hb_subset_input_unicode_set", functions.subset_input_unicode_set);
  library.resolve("hb_subset_input_set_flags", functions.subset_input_set_flags);
  library.resolve("hb_subset_input_destroy", functions.subset_input_destroy);
  library.resolve("hb_subset_or_fail", functions.subset_or_fail);
  return functions;
}

}  // namespace

const HarfBuzzFunctions& harfbuzz_functions() {
  // A failed load throws out of the initialiser, so the next document tries again.
  static const HarfBuzzFunctions functions = load();
  return functions;
}

}  // namespace pdf
