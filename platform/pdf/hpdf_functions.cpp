// libharu is loaded when the first PDF document is started rather than when the program starts, so
// that a run that draws no PDF (a conversion) does not pay for mapping it. The PDF layer calls
// libharu by its own function names; the functions it uses are defined here, each forwarding to
// the loaded library's function, looked up on its first call. A function the layer starts to use
// must be added here: until it is, the build fails to link.
#include <hpdf.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include "platform/pdf/shared_library.h"

namespace {

// Every forwarder reaches the library through this one handle; the function-local static is built
// on the first forwarder's first call, and C++ makes that initialisation happen once even when
// threads race.
const pdf::SharedLibrary& library() {
  // A failed load throws out of the initialiser, so the next document tries again.
  static const pdf::SharedLibrary hpdf(HPDF_LIBRARY_SONAME, "cannot make PDF documents");
  return hpdf;
}

// Calls the library's function `name`; `Declared` (the forwarder itself) keys its own lookup.
template <auto Declared, typename... Arguments>
auto forward(const char* name, Arguments... arguments) {
  // Each distinct Declared is its own template instantiation with its own static, so HPDF_AddPage
  // and HPDF_Free each keep their own pointer, looked up on their own first call and then reused
  // without locking. If the initialiser throws, the static stays unset and the next call tries
  // again.
  static const auto function = [name] {
    // decltype(Declared) is the pointer type of the forwarder as hpdf.h declares it, so the
    // resolved symbol is stored with exactly that signature and the call below needs no cast.
    decltype(Declared) loaded = nullptr;
    // name is read only during this first call; each forwarder passes the same literal every time,
    // so names given on later calls are never looked at.
    library().resolve(name, loaded);
    return loaded;
  }();
  // Arguments are deduced from the forwarder's own parameters, so they pass through by value with
  // their declared types; for a void function this yields void, which the void forwarders return
  // in turn.
  return function(arguments...);
}

}  // namespace

extern "C" {

// Each definition has the name and signature hpdf.h declares, inside extern "C", so the layer's
// calls link to it; forward gets the forwarder's own address as its key and the same name as the
// symbol to look up.
HPDF_Page HPDF_AddPage(HPDF_Doc pdf) {
  return forward<&HPDF_AddPage>("HPDF_AddPage", pdf);
}

void HPDF_Free(HPDF_Doc pdf) {
  return forward<&HPDF_Free>("HPDF_Free", pdf);
}

HPDF_Font HPDF_GetFont(HPDF_Doc pdf, const char* font_name, const char* encoding_name) {
  return forward<&HPDF_GetFont>("HPDF_GetFont", pdf, font_name, encoding_name);
}

HPDF_UINT32 HPDF_GetStreamSize(HPDF_Doc pdf) {
  return forward<&HPDF_GetStreamSize>("HPDF_GetStreamSize", pdf);
}

HPDF_STATUS HPDF_Image_AddSMask(HPDF_Image image, HPDF_Image smask) {
  return forward<&HPDF_Image_AddSMask>("HPDF_Image_AddSMask", image, smask);
}

HPDF_Image HPDF_LoadJpegImageFromMem(HPDF_Doc pdf, const HPDF_BYTE* buffer, HPDF_UINT size) {
  return forward<&HPDF_LoadJpegImageFromMem>("HPDF_LoadJpegImageFromMem", pdf, buffer, size);
}

// Every parameter is forwarded as it is; only the types must match hpdf.h, not the parameter
// names.
HPDF_Image HPDF_LoadRawImageFromMem(HPDF_Doc pdf, const HPDF_BYTE* buf, HPDF_UINT width,
                                    HPDF_UINT height, HPDF_ColorSpace color_space,
                                    HPDF_UINT bits_per_component) {
  return forward<&HPDF_LoadRawImageFromMem>("HPDF_LoadRawImageFromMem", pdf, buf, width, height,
                                            color_space, bits_per_component);
}

// HpdfDocument's constructor calls this before any other libharu function, so this first call is
// where library() loads the shared object, and a failed load surfaces here as the exception the
// load throws.
HPDF_Doc HPDF_New(HPDF_Error_Handler user_error_fn, void* user_data) {
  return forward<&HPDF_New>("HPDF_New", user_error_fn, user_data);
}

HPDF_STATUS HPDF_Page_BeginText(HPDF_Page page) {
  return forward<&HPDF_Page_BeginText>("HPDF_Page_BeginText", page);
}

HPDF_STATUS HPDF_Page_Circle(HPDF_Page page, HPDF_REAL x, HPDF_REAL y, HPDF_REAL ray) {
  return forward<&HPDF_Page_Circle>("HPDF_Page_Circle", page, x, y, ray);
}

HPDF_STATUS HPDF_Page_Concat(HPDF_Page page, HPDF_REAL a, HPDF_REAL b, HPDF_REAL c, HPDF_REAL d,
                             HPDF_REAL x, HPDF_REAL y) {
  return forward<&HPDF_Page_Concat>("HPDF_Page_Concat", page, a, b, c, d, x, y);
}

HPDF_STATUS HPDF_Page_DrawImage(HPDF_Page page, HPDF_Image image, HPDF_REAL x, HPDF_REAL y,
                                HPDF_REAL width, HPDF_REAL height) {
  return forward<&HPDF_Page_DrawImage>("HPDF_Page_DrawImage", page, image, x, y, width, height);
}

HPDF_STATUS HPDF_Page_EndText(HPDF_Page page) {
  return forward<&HPDF_Page_EndText>("HPDF_Page_EndText", page);
}

HPDF_STATUS HPDF_Page_Fill(HPDF_Page page) {
  return forward<&HPDF_Page_Fill>("HPDF_Page_Fill", page);
}

HPDF_STATUS HPDF_Page_GRestore(HPDF_Page page) {
  return forward<&HPDF_Page_GRestore>("HPDF_Page_GRestore", page);
}

HPDF_STATUS HPDF_Page_GSave(HPDF_Page page) {
  return forward<&HPDF_Page_GSave>("HPDF_Page_GSave", page);
}

HPDF_STATUS HPDF_Page_LineTo(HPDF_Page page, HPDF_REAL x, HPDF_REAL y) {
  return forward<&HPDF_Page_LineTo>("HPDF_Page_LineTo", page, x, y);
}

HPDF_STATUS HPDF_Page_MoveTextPos(HPDF_Page page, HPDF_REAL x, HPDF_REAL y) {
  return forward<&HPDF_Page_MoveTextPos>("HPDF_Page_MoveTextPos", page, x, y);
}

HPDF_STATUS HPDF_Page_MoveTo(HPDF_Page page, HPDF_REAL x, HPDF_REAL y) {
  return forward<&HPDF_Page_MoveTo>("HPDF_Page_MoveTo", page, x, y);
}

HPDF_STATUS HPDF_Page_Rectangle(HPDF_Page page, HPDF_REAL x, HPDF_REAL y, HPDF_REAL width,
                                HPDF_REAL height) {
  return forward<&HPDF_Page_Rectangle>("HPDF_Page_Rectangle", page, x, y, width, height);
}

HPDF_STATUS HPDF_Page_SetFontAndSize(HPDF_Page page, HPDF_Font font, HPDF_REAL size) {
  return forward<&HPDF_Page_SetFontAndSize>("HPDF_Page_SetFontAndSize", page, font, size);
}

HPDF_STATUS HPDF_Page_SetHeight(HPDF_Page page, HPDF_REAL value) {
  return forward<&HPDF_Page_SetHeight>("HPDF_Page_SetHeight", page, value);
}

HPDF_STATUS HPDF_Page_SetLineWidth(HPDF_Page page, HPDF_REAL line_width) {
  return forward<&HPDF_Page_SetLineWidth>("HPDF_Page_SetLineWidth", page, line_width);
}

HPDF_STATUS HPDF_Page_SetRGBFill(HPDF_Page page, HPDF_REAL r, HPDF_REAL g, HPDF_REAL b) {
  return forward<&HPDF_Page_SetRGBFill>("HPDF_Page_SetRGBFill", page, r, g, b);
}

HPDF_STATUS HPDF_Page_SetRGBStroke(HPDF_Page page, HPDF_REAL r, HPDF_REAL g, HPDF_REAL b) {
  return forward<&HPDF_Page_SetRGBStroke>("HPDF_Page_SetRGBStroke", page, r, g, b);
}

HPDF_STATUS HPDF_Page_SetWidth(HPDF_Page page, HPDF_REAL value) {
  return forward<&HPDF_Page_SetWidth>("HPDF_Page_SetWidth", page, value);
}

HPDF_STATUS HPDF_Page_ShowText(HPDF_Page page, const char* text) {
  return forward<&HPDF_Page_ShowText>("HPDF_Page_ShowText", page, text);
}

HPDF_STATUS HPDF_Page_Stroke(HPDF_Page page) {
  return forward<&HPDF_Page_Stroke>("HPDF_Page_Stroke", page);
}

// size is passed on as the same pointer, so the library's count of bytes read lands in the
// caller's variable.
HPDF_STATUS HPDF_ReadFromStream(HPDF_Doc pdf, HPDF_BYTE* buf, HPDF_UINT32* size) {
  return forward<&HPDF_ReadFromStream>("HPDF_ReadFromStream", pdf, buf, size);
}

void HPDF_ResetError(HPDF_Doc pdf) {
  return forward<&HPDF_ResetError>("HPDF_ResetError", pdf);
}

HPDF_STATUS HPDF_SaveToStream(HPDF_Doc pdf) {
  return forward<&HPDF_SaveToStream>("HPDF_SaveToStream", pdf);
}

HPDF_STATUS HPDF_SetCompressionMode(HPDF_Doc pdf, HPDF_UINT mode) {
  return forward<&HPDF_SetCompressionMode>("HPDF_SetCompressionMode", pdf, mode);
}

// This and the stream forwarders below come from hpdf_objects.h and hpdf_streams.h, whose
// structures HpdfDocument uses to rewrite a font's ToUnicode map.
void* HPDF_Dict_GetItem(HPDF_Dict dict, const char* key, HPDF_UINT16 obj_class) {
  return forward<&HPDF_Dict_GetItem>("HPDF_Dict_GetItem", dict, key, obj_class);
}

HPDF_STATUS HPDF_Dict_RemoveElement(HPDF_Dict dict, const char* key) {
  return forward<&HPDF_Dict_RemoveElement>("HPDF_Dict_RemoveElement", dict, key);
}

const char* HPDF_LoadTTFontFromFile(HPDF_Doc pdf, const char* file_name, HPDF_BOOL embedding) {
  return forward<&HPDF_LoadTTFontFromFile>("HPDF_LoadTTFontFromFile", pdf, file_name, embedding);
}

HPDF_Stream HPDF_MemStream_New(HPDF_MMgr mmgr, HPDF_UINT buf_siz) {
  return forward<&HPDF_MemStream_New>("HPDF_MemStream_New", mmgr, buf_siz);
}

void HPDF_Stream_Free(HPDF_Stream stream) {
  return forward<&HPDF_Stream_Free>("HPDF_Stream_Free", stream);
}

HPDF_STATUS HPDF_Stream_WriteStr(HPDF_Stream stream, const char* value) {
  return forward<&HPDF_Stream_WriteStr>("HPDF_Stream_WriteStr", stream, value);
}

// Looked up on its first call, which HpdfDocument makes only when it loads the fallback font.
HPDF_STATUS HPDF_UseUTFEncodings(HPDF_Doc pdf) {
  return forward<&HPDF_UseUTFEncodings>("HPDF_UseUTFEncodings", pdf);
}

}  // extern "C"
