#pragma once
// Output buffer of the text writers (G-code, SVG). Designs run to millions of lines, so hot
// paths ask for room once per line, write the characters straight into it and then mark how far
// they got; there is no per-character capacity check. The text goes to a sink: a sink in memory
// gets the one buffer it was written in, a file gets it in chunks, so that a text several times
// the size of its design is never held whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/embroidery/byte_sink.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {

class TextOutput {
 public:
  // `expected_size` sizes the buffer of a sink in memory; it grows when the text is longer.
  TextOutput(ByteSink& sink, std::size_t expected_size) : sink_(sink), chunked_(!sink.in_memory()) {
    const std::size_t size = chunked_ ? kChunkSize : expected_size;
    reserve_large(bytes_, size);
    bytes_.resize(size);
  }

  // Space for at least `count` more characters, to be finished with `advance_to`.
  char* room(std::size_t count) {
    if (bytes_.size() - size_ < count) make_room(count);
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

  // Hands what is written and not yet sent to the sink. Call once, after the last character.
  void finish() {
    bytes_.resize(size_);
    size_ = 0;
    if (chunked_) {
      sink_.write(bytes_);
    } else {
      sink_.write_all(std::move(bytes_));
    }
    bytes_.clear();
  }

 private:
  // Large enough that writing a chunk costs little next to making it.
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

  void make_room(std::size_t count) {
    if (chunked_ && size_ > 0) {
      sink_.write(std::span(bytes_.data(), size_));
      size_ = 0;
      if (bytes_.size() >= count) return;
    }
    reserve_large(bytes_, 2 * bytes_.size() + count);
    bytes_.resize(bytes_.capacity());
  }

  ByteSink& sink_;
  const bool chunked_;
  std::vector<std::uint8_t> bytes_;
  std::size_t size_ = 0;
};

}  // namespace embroidery
