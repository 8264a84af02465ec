// Brother PHB and PHC: the chain of sections from the header to the PEC stitch stream, and the
// header's PEC palette colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "tests/platform/embroidery/prefix_reads.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::Point;
using testing::records_of;
using testing::sample_bytes;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kPreviewBytes = 6 * 38;
const Bytes kSectionSignature = {0x00, 0x00, 0x32, 0x00, 0x00, 0x3C, 0x2D, 0x00, 0x00, 0x32};

// A jump from the design's corner (long form, jump flag), two stitches, a colour change, a
// trim-flagged move, a stitch, the end byte.
const Bytes kStream = {0x90, 0x64, 0x90, 0x32, 0x0A, 0x76, 0x05, 0x05, 0xFE,
                       0xB0, 0x02, 0xA0, 0x14, 0xA0, 0x00, 0x01, 0x01, 0xFF};
const std::vector<Point> kStreamRecords = {
    {100, 50, JUMP}, {110, 40, STITCH}, {115, 45, STITCH}, {115, 45, COLOR_CHANGE},
    {115, 45, TRIM}, {135, 45, JUMP},   {136, 46, STITCH}, {136, 46, END}};

void header_fields(ByteWriter& out, const std::string& text, std::size_t text_length) {
  std::string field = text;
  field.resize(text_length, ' ');
  out.text(field);
}

void colors_and_previews(ByteWriter& out, const Bytes& colors) {
  out.u16le(48);
  out.u16le(38);
  out.u8(6);
  out.u16le(static_cast<std::uint16_t>(colors.size()));
  out.append(colors);
  out.fill(0, colors.size() * kPreviewBytes);
}

void stitch_section(ByteWriter& out, const Bytes& colors, std::size_t lead_in,
                    const Bytes& stream) {
  out.append(kSectionSignature);
  out.u8(static_cast<std::uint8_t>(colors.size()));
  out.append(colors);
  out.u24le(static_cast<std::uint32_t>(stream.size() + lead_in));
  out.fill(0, lead_in - 3);
  out.append(stream);
}

// `text` fills the 36-byte field; an `LA:` name leaves a space at 0x2B, where some readers look
// for an offset.
Bytes phc_file(const std::string& text, const Bytes& colors, const Bytes& stream) {
  ByteWriter out;
  out.text("#PHC0001");
  header_fields(out, text, 36);
  out.u32le(0);  // file length
  out.u32le(0);  // chain pointer, patched below
  out.u16le(2);
  out.fill(0, 4);
  out.u16le(4);
  out.fill(0, 8);  // extents
  out.append(Bytes{0x00, 0x00, 0xFF, 0xFF});
  EXPECT_EQ(out.size(), 0x48u);
  colors_and_previews(out, colors);
  out.u16le(1);
  out.patch_u32le(0x30, static_cast<std::uint32_t>(out.size() - 46));
  out.u16le(42);
  out.fill(0x11, 42);
  out.u32le(90);
  out.fill(0x22, 90);
  stitch_section(out, colors, 25, stream);
  out.patch_u32le(0x2C, static_cast<std::uint32_t>(out.size()));
  return out.take();
}

Bytes phb_file(const std::string& text, const Bytes& colors, const Bytes& stream) {
  ByteWriter out;
  out.text("#PHB0003");
  header_fields(out, text, 72);
  out.u32le(0);  // file length
  out.u32le(0);  // chain pointer, patched below
  out.u16le(2);
  out.fill(0, 4);
  out.u16le(4);
  out.fill(0, 8);  // extents
  out.append(Bytes{0x00, 0x00, 0xFF, 0xFF});
  EXPECT_EQ(out.size(), 0x6Cu);
  colors_and_previews(out, colors);
  out.fill(0, 10);
  out.patch_u32le(0x54, static_cast<std::uint32_t>(out.size() - 0x52));
  out.u32le(43);  // the first section: its length counts from 2 bytes on
  out.fill(0x33, 43 - 4 + 2);
  out.u32le(98);  // the second: its length counts from its own start
  out.fill(0x44, 98 - 4);
  out.u32le(0x7000);
  stitch_section(out, colors, 17, stream);
  out.patch_u32le(0x50, static_cast<std::uint32_t>(out.size()));
  return out.take();
}

struct Format {
  const char* name;
  Reader read;
  Bytes (*make)(const std::string&, const Bytes&, const Bytes&);
};
const Format kFormats[] = {{"PHC", read_phc, phc_file}, {"PHB", read_phb, phb_file}};

TEST(PhbPhcReader, FollowsTheChainToTheStreamAndColoursTheBlocks) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const Pattern pattern = format.read(format.make("LA:Rose", {5, 29}, kStream));
    // The stream's first record, the move from the design's corner, is kept.
    EXPECT_EQ(records_of(pattern), kStreamRecords);
    ASSERT_EQ(pattern.threadlist.size(), 2u);
    EXPECT_EQ(pattern.threadlist[0].color, pec_thread_palette()[5].color);
    EXPECT_EQ(pattern.threadlist[1].color, pec_thread_palette()[29].color);
    EXPECT_EQ(pattern.metadata.at("name"), "Rose");
    // A copyright text is no name, and the chain does not depend on the text's last character.
    const Pattern copyright = format.read(format.make("Copyright by somebody.", {5, 29}, kStream));
    EXPECT_EQ(records_of(copyright), kStreamRecords);
    EXPECT_EQ(copyright.metadata.count("name"), 0u);
  }
}

// A colour repeated by the next block is a stop, as in PEC blocks; indices outside the palette
// give threads without colour.
TEST(PhbPhcReader, RepeatedColoursAreStopsAndUnknownIndicesHaveNoColour) {
  const Bytes stream = {0x01, 0x01, 0xFE, 0xB0, 0x02, 0x01, 0x01,
                        0xFE, 0xB0, 0x01, 0x01, 0x01, 0xFF};
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const Pattern pattern = format.read(format.make("LA:x", {7, 7, 200}, stream));
    EXPECT_EQ(testing::changes(pattern), (std::vector<int>{STOP, COLOR_CHANGE}));
    ASSERT_EQ(pattern.threadlist.size(), 3u);
    EXPECT_FALSE(pattern.threadlist[2].color);
  }
}

TEST(PhbPhcReader, RefusesOtherFilesAndChainsLeadingOutOfTheFile) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const Bytes valid = format.make("LA:x", {5}, kStream);
    const std::size_t pointer = std::string(format.name) == "PHC" ? 0x30 : 0x54;
    const std::size_t count = std::string(format.name) == "PHC" ? 0x4D : 0x71;
    Bytes other = valid;
    other[3] = 'X';
    Bytes far_pointer = valid;
    far_pointer[pointer + 3] = 0x7F;
    Bytes hostile_count = valid;
    hostile_count[count] = 0xFF;
    hostile_count[count + 1] = 0xFF;
    Bytes no_stream(valid.begin(), valid.end() - static_cast<std::ptrdiff_t>(kStream.size()));
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"another signature", other},
        {"chain pointer past the end", far_pointer},
        {"colour count past the end", hostile_count},
        {"no stream", no_stream},
    };
    for (const auto& [name, bytes] : cases) {
      SCOPED_TRACE(name);
      EXPECT_THROW(format.read(bytes), DesignReadError);
    }
  }
}

TEST(PhbPhcSamples, ReadTheCakeDesignWithItsNineteenColours) {
  for (const auto& [format, name] :
       {std::pair{"PHB", "Cake 3.phb"}, std::pair{"PHC", "Cake 3.phc"}}) {
    SCOPED_TRACE(format);
    const Pattern pattern = read_as(format, std::string(SAMPLES_DIR) + "/" + format + "/" + name);
    ASSERT_EQ(pattern.threadlist.size(), 19u);
    EXPECT_EQ(count_color_changes(pattern), 18u);
    EXPECT_EQ(pattern.threadlist[0].color, pec_thread_palette()[0x1D].color);
    // The stream opens with the move from the design's top-left corner.
    EXPECT_EQ(pattern.stitches[0].command, JUMP);
    EXPECT_EQ(pattern.stitches[0].x, 198);
    EXPECT_EQ(pattern.stitches[0].y, 1200);
  }
}

TEST(PhbPhcSamples, EveryPrefixReadsCleanly) {
  testing::expect_prefixes_read_cleanly(sample_bytes("PHB", "Cake 3.phb"), read_phb, 5000, 97);
  testing::expect_prefixes_read_cleanly(sample_bytes("PHC", "Cake 3.phc"), read_phc, 5000, 97);
}

}  // namespace
}  // namespace embroidery
