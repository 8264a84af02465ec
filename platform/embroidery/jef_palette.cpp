/*
 * Builds, on first use, the fixed palette that JEF colour indices refer to. A constant table of
 * colours, names and catalogue numbers is copied into PatternThread entries placed after one empty
 * slot, so a file's index n reaches the n-th row as the trailing comments number them.
 * jef_thread_catalog keeps the result in a function-local static and hands out a reference to it
 * that stays valid for the rest of the program.
 */
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

// One row of the table: a 0xRRGGBB colour, and a name and catalogue number as string literals that
// build_jef_palette copies into the std::string fields of a PatternThread.
struct JanomeColor {
  std::uint32_t rgb;
  const char* name;
  const char* catalog_number;
};

// Janome embroidery thread numbers; the index in a JEF file is the position in this list, which
// is not catalogue order (the last five entries are 202, 206, 222, 223 and 224).
constexpr JanomeColor kJefColors[] = {
    {0x000000, "Black", "002"},          // 1
    {0xFFFFFF, "White", "001"},          // 2
    {0xFFFF17, "Yellow", "204"},         // 3
    {0xFF6600, "Orange", "203"},         // 4
    {0x2F5933, "Olive Green", "219"},    // 5
    {0x237336, "Green", "226"},          // 6
    {0x65C2C8, "Sky", "217"},            // 7
    {0xAB5A96, "Purple", "208"},         // 8
    {0xF669A0, "Pink", "201"},           // 9
    {0xFF0000, "Red", "225"},            // 10
    {0xB1704E, "Brown", "214"},          // 11
    {0x0B2F84, "Blue", "207"},           // 12
    {0xE4C35D, "Gold", "003"},           // 13
    {0x481A05, "Dark Brown", "205"},     // 14
    {0xAC9CC7, "Pale Violet", "209"},    // 15
    {0xFCF294, "Pale Yellow", "210"},    // 16
    {0xF999B7, "Pale Pink", "211"},      // 17
    {0xFAB381, "Peach", "212"},          // 18
    {0xC9A480, "Beige", "213"},          // 19
    {0x970533, "Wine Red", "215"},       // 20
    {0xA0B8CC, "Pale Sky", "216"},       // 21
    {0x7FC21C, "Yellow Green", "218"},   // 22
    {0xE5E5E5, "Silver Gray", "220"},    // 23
    {0x889B9B, "Gray", "221"},           // 24
    {0x98D6BD, "Pale Aqua", "227"},      // 25
    {0xB2E1E3, "Baby Blue", "228"},      // 26
    {0x368BA0, "Powder Blue", "229"},    // 27
    {0x4F83AB, "Bright Blue", "230"},    // 28
    {0x386A91, "Slate Blue", "231"},     // 29
    {0x071650, "Navy Blue", "232"},      // 30
    {0xF999A2, "Salmon Pink", "233"},    // 31
    {0xF9676B, "Coral", "234"},          // 32
    {0xE3311F, "Burnt Orange", "235"},   // 33
    {0xE2A188, "Cinnamon", "236"},       // 34
    {0xB59474, "Umber", "237"},          // 35
    {0xE4CF99, "Blond", "238"},          // 36
    {0xFFCB00, "Sunflower", "239"},      // 37
    {0xE1ADD4, "Orchid Pink", "240"},    // 38
    {0xC3007E, "Peony Purple", "241"},   // 39
    {0x80004B, "Burgundy", "242"},       // 40
    {0x540571, "Royal Purple", "243"},   // 41
    {0xB10525, "Cardinal Red", "244"},   // 42
    {0xCAE0C0, "Opal Green", "245"},     // 43
    {0x899856, "Moss Green", "246"},     // 44
    {0x5C941A, "Meadow Green", "247"},   // 45
    {0x003114, "Dark Green", "248"},     // 46
    {0x5DAE94, "Aquamarine", "249"},     // 47
    {0x4CBF8F, "Emerald Green", "250"},  // 48
    {0x007772, "Peacock Green", "251"},  // 49
    {0x595B61, "Dark Gray", "252"},      // 50
    {0xFFFFF2, "Ivory White", "253"},    // 51
    {0xB15818, "Hazel", "254"},          // 52
    {0xCB8A07, "Toast", "255"},          // 53
    {0x986C80, "Salmon", "256"},         // 54
    {0x98692D, "Cocoa Brown", "257"},    // 55
    {0x4D3419, "Sienna", "258"},         // 56
    {0x4C330B, "Sepia", "259"},          // 57
    {0x33200A, "Dark Sepia", "260"},     // 58
    {0x523A97, "Violet Blue", "261"},    // 59
    {0x0D217E, "Blue Ink", "262"},       // 60
    {0x1E77AC, "Sola Blue", "263"},      // 61
    {0xB2DD53, "Green Dust", "264"},     // 62
    {0xF33689, "Crimson", "265"},        // 63
    {0xDE649E, "Floral Pink", "266"},    // 64
    {0x984161, "Wine", "267"},           // 65
    {0x4C5612, "Olive Drab", "268"},     // 66
    {0x4C881F, "Meadow", "269"},         // 67
    {0xE4DE79, "Mustard", "270"},        // 68
    {0xCB8A1A, "Yellow Ocher", "271"},   // 69
    {0xCBA21C, "Old Gold", "272"},       // 70
    {0xFF9805, "Honey Dew", "273"},      // 71
    {0xFCB257, "Tangerine", "274"},      // 72
    {0xFFE505, "Canary Yellow", "275"},  // 73
    {0xF0331F, "Vermilion", "202"},      // 74
    {0x1A842D, "Bright Green", "206"},   // 75
    {0x386CAE, "Ocean Blue", "222"},     // 76
    {0xE3C4B4, "Beige Gray", "223"},     // 77
    {0xE3AC81, "Bamboo", "224"},         // 78
};

// The reservation counts the extra slot 0, so the pushes below never reallocate: the table's 78
// rows give 79 entries, indices 0 to 78.
std::vector<PatternThread> build_jef_palette() {
  std::vector<PatternThread> palette;
  palette.reserve(std::size(kJefColors) + 1);
  // A default PatternThread has no colour and empty strings, so is_empty() holds for it and
  // nearest_color_index skips it; slot 0 can never be chosen as a colour match.
  palette.emplace_back();  // index 0 names no colour
  // The rows are copied in table order, not sorted: the position in the table is the index a file
  // stores.
  for (const JanomeColor& color : kJefColors) {
    PatternThread thread;
    thread.color = color.rgb;
    thread.description = color.name;
    thread.catalog_number = color.catalog_number;
    palette.push_back(std::move(thread));
  }
  return palette;
}

}  // namespace

// The static is built once, on the first call; C++ makes that initialisation thread-safe. Any
// index above 78 lies outside the vector.
const std::vector<PatternThread>& jef_thread_catalog() {
  static const std::vector<PatternThread> palette = build_jef_palette();
  return palette;
}

}  // namespace embroidery
