#pragma once
// The fuzzed entry points. Each takes one input and returns normally for a clean rejection;
// crashes, hangs, leaks and undefined behaviour are what the fuzzer looks for.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzzing {

// One design format's reader, by the format table's name ("DST", "PES", ...).
void fuzz_design_reader(std::string_view format, std::span<const std::uint8_t> input);

// The decompressor of the HUS and VIP stitch streams on its own.
void fuzz_hus_decompressor(std::span<const std::uint8_t> input);

// The image readers of the PDF layer, which take logo files as they come.
void fuzz_image_reader(std::span<const std::uint8_t> input);

}  // namespace fuzzing
