#pragma once
// libjpeg reports a fatal error by calling back into its error manager, which must not return.
// Ours records the message and jumps back to the setjmp of the call that started the work; the
// functions holding that setjmp keep no C++ object alive across it (a jump must never skip a
// destructor), and their callers turn the recorded message into an exception.

// jpeglib.h uses size_t and FILE without including their headers.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

namespace image::jpeg_detail {

struct ErrorState {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
  int code = 0;
};

[[noreturn]] inline void on_error(j_common_ptr info) {
  auto* state = reinterpret_cast<ErrorState*>(info->err);
  state->code = info->err->msg_code;
  info->err->format_message(info, state->message);
  std::longjmp(state->jump, 1);
}

// Warnings (data that ends early, corrupt data the decoder can skip) are not printed: standard
// error is not ours to write to, and the decoder goes on as well as it can.
inline void on_message(j_common_ptr, int) {}

// Points the library's error handling at `state`; `state` must outlive the library object.
inline jpeg_error_mgr* install(ErrorState& state) {
  jpeg_std_error(&state.manager);
  state.manager.error_exit = on_error;
  state.manager.emit_message = on_message;
  return &state.manager;
}

}  // namespace image::jpeg_detail
