/*
 * Builds the 64-colour thread palette of this machine format once and shares it. A static table of
 * colour and name is turned into PatternThread values behind a default thread in slot 0, so table
 * entry n lands at palette index n, matching the numbers in the table's comments. Each thread's
 * catalogue number is its index as text. pec_thread_palette builds the vector on its first call
 * and returns a reference to that same vector afterwards.
 */
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/embroidery/palettes.h"

namespace embroidery {
namespace {

// The 64 Brother PEC colours as converters and the vendor's own thread records give them; the
// catalogue number is the palette index as text, since the Brother numbers of most entries are
// not known.
std::vector<PatternThread> build_pec_palette() {
  // One table row holds only a colour and a name; the catalogue number is derived later from the
  // row's position.
  struct Entry {
    std::uint32_t color;
    const char* name;
  };
  // Names repeat ("Flesh Pink" at 42 and 57, "Orange" at 12 and 62, "Cream Yellow" at 34 and 63),
  // so a lookup by name does not find a unique index; only the position identifies a colour.
  static constexpr Entry kEntries[] = {
      {0x0E1F7C, "Prussian Blue"},    // 1
      {0x0A55A3, "Blue"},             // 2
      {0x008777, "Teal Green"},       // 3
      {0x4B6BAF, "Cornflower Blue"},  // 4
      {0xED171F, "Red"},              // 5
      {0xD15C00, "Reddish Brown"},    // 6
      {0x913697, "Magenta"},          // 7
      {0xE49ACB, "Light Lilac"},      // 8
      {0x915FAC, "Lilac"},            // 9
      {0x9ED67D, "Mint Green"},       // 10
      {0xE8A900, "Deep Gold"},        // 11
      {0xFEBA35, "Orange"},           // 12
      {0xFFFF00, "Yellow"},           // 13
      {0x70BC1F, "Lime Green"},       // 14
      {0xBA9800, "Brass"},            // 15
      {0xA8A8A8, "Silver"},           // 16
      {0x7D6F00, "Russet Brown"},     // 17
      {0xFFFFB3, "Cream Brown"},      // 18
      {0x4F5556, "Pewter"},           // 19
      {0x000000, "Black"},            // 20
      {0x0B3D91, "Ultramarine"},      // 21
      {0x770176, "Royal Purple"},     // 22
      {0x293133, "Dark Gray"},        // 23
      {0x2A1301, "Dark Brown"},       // 24
      {0xF64A8A, "Deep Rose"},        // 25
      {0xB27624, "Light Brown"},      // 26
      {0xFCBBC5, "Salmon Pink"},      // 27
      {0xFE370F, "Vermilion"},        // 28
      {0xF0F0F0, "White"},            // 29
      {0x6A1C8A, "Violet"},           // 30
      {0xA8DDC4, "Seacrest"},         // 31
      {0x2584BB, "Sky Blue"},         // 32
      {0xFEB343, "Pumpkin"},          // 33
      {0xFFF36B, "Cream Yellow"},     // 34
      {0xD0A660, "Khaki"},            // 35
      {0xD15400, "Clay Brown"},       // 36
      {0x66BA49, "Leaf Green"},       // 37
      {0x134A46, "Peacock Blue"},     // 38
      {0x878787, "Gray"},             // 39
      {0xD8CCC6, "Warm Gray"},        // 40
      {0x435607, "Dark Olive"},       // 41
      {0xFDD9DE, "Flesh Pink"},       // 42
      {0xF993BC, "Pink"},             // 43
      {0x003822, "Deep Green"},       // 44
      {0xB2AFD4, "Lavender"},         // 45
      {0x686AB0, "Wisteria Violet"},  // 46
      {0xEFE3B9, "Beige"},            // 47
      {0xF73866, "Carmine"},          // 48
      {0xB54B64, "Amber Red"},        // 49
      {0x132B1A, "Olive Green"},      // 50
      {0xC70156, "Dark Fuchsia"},     // 51
      {0xFE9E32, "Tangerine"},        // 52
      {0xA8DEEB, "Light Blue"},       // 53
      {0x00673E, "Emerald Green"},    // 54
      {0x4E2990, "Purple"},           // 55
      {0x2F7E20, "Moss Green"},       // 56
      {0xFFCCCC, "Flesh Pink"},       // 57
      {0xFFD911, "Harvest Gold"},     // 58
      {0x095BA6, "Electric Blue"},    // 59
      {0xF0F970, "Lemon Yellow"},     // 60
      {0xE3F35B, "Fresh Green"},      // 61
      {0xFF9900, "Orange"},           // 62
      {0xFFF08D, "Cream Yellow"},     // 63
      {0xFFC8C8, "Applique"},         // 64
  };
  std::vector<PatternThread> palette;
  // One slot per table entry plus the empty slot 0, 65 in all, so the vector never reallocates
  // while it is filled.
  palette.reserve(std::size(kEntries) + 1);
  // A default-constructed thread shifts every table entry up by one, so the first entry sits at
  // index 1 and the last at index 64.
  palette.emplace_back();  // index 0 holds no colour
  for (const Entry& entry : kEntries) {
    PatternThread thread;
    thread.color = entry.color;
    thread.description = entry.name;
    // The size before the push is the index this thread is about to take: the first entry sees
    // size 1 and gets "1", the last sees 64 and gets "64".
    thread.catalog_number = std::to_string(palette.size());
    palette.push_back(std::move(thread));
  }
  return palette;
}

}  // namespace

const std::vector<PatternThread>& pec_thread_palette() {
  // A function-local static is initialised on the first call, and C++ makes that initialisation
  // thread-safe; the reference stays valid for the rest of the program.
  static const std::vector<PatternThread> palette = build_pec_palette();
  return palette;
}

}  // namespace embroidery
