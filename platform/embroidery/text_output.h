#pragma once
// Output buffer of the text writers (G-code, SVG). Designs run to millions of lines, so hot
// paths ask for room once per line, write the characters straight into it and then mark how far
// they got; there is no per-character capacity check and no final copy.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/embroidery/large_buffer.h"

namespace embroidery {

class TextOutput {
 public:
  explicit TextOutput(std::size_t expected_size) {
    reserve_large(bytes_, expected_size);
    bytes_.resize(expected_size);
  }

  // Space for at least `count` more characters, to be finished with `advance_to`.
  char* room(std::size_t count) {
    if (bytes_.size() - size_ < count) grow(count);
    return reinterpret_cast<char*>(bytes_.data()) + size_;
  }
  // Marks the characters up to `end`, a pointer into the latest `room`, as written.
  void advance_to(const char* end) {
    size_ = static_cast<std::size_t>(end - reinterpret_cast<const char*>(bytes_.data()));
  }

  void append(std::string_view text) {
    char* out = room(text.size());
    text.copy(out, text.size());
    advance_to(out + text.size());
  }
  TextOutput& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  TextOutput& operator+=(char c) {
    char* out = room(1);
    *out = c;
    advance_to(out + 1);
    return *this;
  }

  std::vector<std::uint8_t> take() {
    bytes_.resize(size_);
    return std::move(bytes_);
  }

 private:
  void grow(std::size_t count) {
    reserve_large(bytes_, 2 * bytes_.size() + count);
    bytes_.resize(bytes_.capacity());
  }

  std::vector<std::uint8_t> bytes_;
  std::size_t size_ = 0;
};

}  // namespace embroidery
