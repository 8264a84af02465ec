#pragma once
// The byte cipher of CSD files. The first eight bytes (the identifier) are plain and choose the
// key; every later byte is masked by two tables drawn from one pseudo-random generator, indexed
// by a key position derived from the byte's file offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace embroidery::csd {

inline constexpr std::size_t kIdentifierSize = 8;
inline constexpr std::size_t kSubtractMaskSize = 479;
inline constexpr std::size_t kXorMaskSize = 501;

// Type 0 is the key of every file seen; type 1 (any other identifier) follows the published
// algorithm but no file of it was available to check against.
enum class KeyType { Type0, Type1 };

KeyType key_type(std::span<const std::uint8_t, kIdentifierSize> identifier);

struct MaskTables {
  std::array<std::uint8_t, kSubtractMaskSize> subtract{};
  std::array<std::uint8_t, kXorMaskSize> xor_mask{};
};

MaskTables mask_tables(std::uint8_t seed);

// The key position of the byte at `offset` (at least kIdentifierSize) for a type 1 file.
std::size_t type1_key_index(std::size_t offset);

class Decryptor {
 public:
  explicit Decryptor(std::span<const std::uint8_t, kIdentifierSize> identifier);

  // The plain text of `stored`, bytes that lie in the file from `offset` (at least
  // kIdentifierSize) on.
  std::vector<std::uint8_t> decrypt(std::span<const std::uint8_t> stored, std::size_t offset) const;

 private:
  KeyType type_;
  MaskTables masks_;
};

}  // namespace embroidery::csd
