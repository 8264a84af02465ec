#pragma once
// Every occurrence of a token replaced, left to right; text the replacement brings in is not
// searched again.

#include <string>
#include <string_view>

namespace text {

inline void replace_all(std::string& text, std::string_view token, std::string_view value) {
  if (token.empty()) return;
  std::size_t position = 0;
  while ((position = text.find(token, position)) != std::string::npos) {
    text.replace(position, token.size(), value);
    position += value.size();
  }
}

}  // namespace text
