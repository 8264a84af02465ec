#pragma once
// The few functions of HarfBuzz that the fallback font uses (reading a font's coverage and
// advances, and cutting a subset of it), loaded the first time a text needs a character the
// standard fonts lack rather than when the program starts: libharfbuzz-subset brings HarfBuzz,
// GLib, FreeType and their dependencies with it, which every run would otherwise pay to map,
// although almost no sheet needs them.

#include <hb-subset.h>
#include <hb.h>

namespace pdf {

struct HarfBuzzFunctions {
  decltype(&hb_blob_create_from_file_or_fail) blob_create_from_file_or_fail;
  decltype(&hb_blob_destroy) blob_destroy;
  decltype(&hb_blob_get_data) blob_get_data;
  decltype(&hb_face_create) face_create;
  decltype(&hb_face_destroy) face_destroy;
  decltype(&hb_face_get_glyph_count) face_get_glyph_count;
  decltype(&hb_face_get_upem) face_get_upem;
  decltype(&hb_face_reference_blob) face_reference_blob;
  decltype(&hb_font_create) font_create;
  decltype(&hb_font_make_immutable) font_make_immutable;
  decltype(&hb_font_get_nominal_glyph) font_get_nominal_glyph;
  decltype(&hb_font_get_glyph_h_advance) font_get_glyph_h_advance;
  decltype(&hb_set_add) set_add;
  decltype(&hb_subset_input_create_or_fail) subset_input_create_or_fail;
  decltype(&hb_subset_input_unicode_set) subset_input_unicode_set;
  decltype(&hb_subset_input_set_flags) subset_input_set_flags;
  decltype(&hb_subset_input_destroy) subset_input_destroy;
  decltype(&hb_subset_or_fail) subset_or_fail;
};

// Loads libharfbuzz-subset once per process; throws PdfError when it cannot be loaded.
const HarfBuzzFunctions& harfbuzz_functions();

}  // namespace pdf
