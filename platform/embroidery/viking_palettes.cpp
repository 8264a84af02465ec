/*
 * Holds two fixed colour tables, one for each of two related formats, and turns each into a
 * palette of PatternThread values on first use. A row's position is the colour number a file of
 * that format stores, so the order of the rows is the data itself, not their colours or names.
 * build_palette copies rows in order with no placeholder slot, so palette index i is table row i.
 * The first table carries three-digit catalogue numbers; every row of the second has an empty one.
 * Each accessor keeps its palette in a function-local static and returns a reference to it.
 */
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

// One table row; the strings are literals, so the whole table can be constexpr and is built at
// compile time.
struct VikingColor {
  std::uint32_t rgb;
  const char* name;
  // May be empty, as it is in every row of the second table; the thread then gets an empty
  // catalogue number.
  const char* catalog_number;
};

// The colours as the most widely used reader gives them; files from three programs, the
// maker's own among them, pick indices that fit these names (red 3, grey 6, gold 19 "Dark
// Yellow", pale yellow 20).
constexpr VikingColor kHusColors[] = {
    {0x000000, "Black", "026"},         // 0
    {0x0000E7, "Blue", "005"},          // 1
    {0x00C600, "Green", "002"},         // 2
    {0xFF0000, "Red", "014"},           // 3
    {0x840084, "Purple", "008"},        // 4
    {0xFFFF00, "Yellow", "020"},        // 5
    {0x848484, "Grey", "024"},          // 6
    {0x8484E7, "Light Blue", "006"},    // 7
    {0x00FF84, "Light Green", "003"},   // 8
    {0xFF7B31, "Orange", "017"},        // 9
    {0xFF8CA5, "Pink", "011"},          // 10
    {0x845200, "Brown", "028"},         // 11
    {0xFFFFFF, "White", "022"},         // 12
    {0x000084, "Dark Blue", "004"},     // 13
    {0x008400, "Dark Green", "001"},    // 14
    {0x7B0000, "Dark Red", "013"},      // 15
    {0xFF6384, "Light Red", "015"},     // 16
    {0x522952, "Dark Purple", "007"},   // 17
    {0xFF00FF, "Light Purple", "009"},  // 18
    {0xFFDE00, "Dark Yellow", "019"},   // 19
    {0xFFFF9C, "Light Yellow", "021"},  // 20
    {0x525252, "Dark Grey", "025"},     // 21
    {0xD6D6D6, "Light Grey", "023"},    // 22
    {0xFF5208, "Dark Orange", "016"},   // 23
    {0xFF9C5A, "Light Orange", "018"},  // 24
    {0xFF52B5, "Dark Pink", "010"},     // 25
    {0xFFC6DE, "Light Pink", "012"},    // 26
    {0x523100, "Dark Brown", "027"},    // 27
    {0xB5A584, "Light Brown", "029"},   // 28
};

// Many slots are unused and read as black; files from several programs pick indices that fit
// these names (blue 1, green 2, red 3, light yellow 21, dark blue 33, dark orange 41).
constexpr VikingColor kShvColors[] = {
    {0x000000, "Black", ""},         // 0
    {0x0000FF, "Blue", ""},          // 1
    {0x33CC66, "Green", ""},         // 2
    {0xFF0000, "Red", ""},           // 3
    {0xFF00FF, "Purple", ""},        // 4
    {0xFFFF00, "Yellow", ""},        // 5
    {0x7F7F7F, "Gray", ""},          // 6
    {0x339AFF, "Light Blue", ""},    // 7
    {0x00FF00, "Light Green", ""},   // 8
    {0xFF7F00, "Orange", ""},        // 9
    {0xFFA0B4, "Pink", ""},          // 10
    {0x994B00, "Brown", ""},         // 11
    {0xFFFFFF, "White", ""},         // 12
    {0x000000, "Black", ""},         // 13
    {0x000000, "Black", ""},         // 14
    {0x000000, "Black", ""},         // 15
    {0x000000, "Black", ""},         // 16
    {0x000000, "Black", ""},         // 17
    {0x000000, "Black", ""},         // 18
    {0xFF7F7F, "Light Red", ""},     // 19
    {0xFF7FFF, "Light Purple", ""},  // 20
    {0xFFFF99, "Light Yellow", ""},  // 21
    {0xC0C0C0, "Light Gray", ""},    // 22
    {0x000000, "Black", ""},         // 23
    {0x000000, "Black", ""},         // 24
    {0xFFA541, "Light Orange", ""},  // 25
    {0xFFCCCC, "Light Pink", ""},    // 26
    {0xAF5A0A, "Light Brown", ""},   // 27
    {0x000000, "Black", ""},         // 28
    {0x000000, "Black", ""},         // 29
    {0x000000, "Black", ""},         // 30
    {0x000000, "Black", ""},         // 31
    {0x000000, "Black", ""},         // 32
    {0x00007F, "Dark Blue", ""},     // 33
    {0x007F00, "Dark Green", ""},    // 34
    {0x7F0000, "Dark Red", ""},      // 35
    {0x7F007F, "Dark Purple", ""},   // 36
    {0xC8C800, "Dark Yellow", ""},   // 37
    {0x3C3C3C, "Dark Gray", ""},     // 38
    {0x000000, "Black", ""},         // 39
    {0x000000, "Black", ""},         // 40
    {0xE83F00, "Dark Orange", ""},   // 41
    {0xFF667A, "Dark Pink", ""},     // 42
};

// Size is deduced from the array reference, so the palette has exactly as many entries as the
// table: 29 for the first, 43 for the second.
template <std::size_t Size>
std::vector<PatternThread> build_palette(const VikingColor (&colors)[Size]) {
  std::vector<PatternThread> palette;
  // Reserving exactly Size means the vector is allocated once and never grows while it is filled.
  palette.reserve(Size);
  // Repeated rows, such as the many black slots of the second table, stay as separate entries;
  // dropping or merging them would shift every later index and misread the colour numbers in
  // files.
  for (const VikingColor& color : colors) {
    PatternThread thread;
    thread.color = color.rgb;
    thread.description = color.name;
    thread.catalog_number = color.catalog_number;
    palette.push_back(std::move(thread));
  }
  return palette;
}

}  // namespace

const std::vector<PatternThread>& hus_thread_palette() {
  // Built on the first call, with thread-safe initialisation of the local static; later calls
  // return the same vector without rebuilding it.
  static const std::vector<PatternThread> palette = build_palette(kHusColors);
  return palette;
}

const std::vector<PatternThread>& shv_thread_palette() {
  // Same as the first accessor, over the second table.
  static const std::vector<PatternThread> palette = build_palette(kShvColors);
  return palette;
}

}  // namespace embroidery
