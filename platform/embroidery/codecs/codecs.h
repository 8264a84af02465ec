/*
 * Declares one function per format and direction. Readers take the whole file as a byte span and
 * return a Pattern; writers take a Pattern and return the whole file as bytes. G-code and SVG also
 * have an overload that writes to a ByteSink. Readers such as read_bro and read_100 throw
 * DesignReadError for a file that is not their format, and record cut-short or unknown record
 * streams in the pattern's damage instead of throwing.
 */
#pragma once
// Entry points of the per-format readers and writers; the format table lists them.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/embroidery/byte_sink.h"
#include "platform/embroidery/pattern.h"

namespace embroidery {

// Every reader gets the entire file at once, so a caller must load the data before calling it.
Pattern read_dst(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_dst(const Pattern& pattern);
Pattern read_exp(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_exp(const Pattern& pattern);
Pattern read_u01(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_u01(const Pattern& pattern);
Pattern read_xxx(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_xxx(const Pattern& pattern);
Pattern read_gcode(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_gcode(const Pattern& pattern);
void write_gcode(const Pattern& pattern, ByteSink& out);  // the text goes out as it is made
Pattern read_pes(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_pes(const Pattern& pattern);
Pattern read_pec(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_pec(const Pattern& pattern);
Pattern read_jef(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_jef(const Pattern& pattern);
Pattern read_vp3(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> write_vp3(const Pattern& pattern);
// Formats we only read.
Pattern read_pcs(std::span<const std::uint8_t> data);  // also PCD and PCQ: the same layout
Pattern read_pcm(std::span<const std::uint8_t> data);
Pattern read_phb(std::span<const std::uint8_t> data);
Pattern read_phc(std::span<const std::uint8_t> data);
Pattern read_sew(std::span<const std::uint8_t> data);
Pattern read_jpx(std::span<const std::uint8_t> data);
Pattern read_stx(std::span<const std::uint8_t> data);
Pattern read_hus(std::span<const std::uint8_t> data);
Pattern read_vip(std::span<const std::uint8_t> data);
Pattern read_shv(std::span<const std::uint8_t> data);
Pattern read_zhs(std::span<const std::uint8_t> data);
// Only written: this header declares no read_svg or read_png.
std::vector<std::uint8_t> write_svg(const Pattern& pattern);
void write_svg(const Pattern& pattern, ByteSink& out);  // the text goes out as it is made
std::vector<std::uint8_t> write_png(const Pattern& pattern);

// Formats that are only read.
Pattern read_10o(std::span<const std::uint8_t> data);
// Headerless: an empty file yields an empty design rather than an error.
Pattern read_100(std::span<const std::uint8_t> data);
Pattern read_csd(std::span<const std::uint8_t> data);
Pattern read_dat(std::span<const std::uint8_t> data);
// DSB shares the Barudan three-byte record stream with U01 and Barudan DAT files.
Pattern read_dsb(std::span<const std::uint8_t> data);
Pattern read_exy(std::span<const std::uint8_t> data);
Pattern read_inb(std::span<const std::uint8_t> data);
Pattern read_mit(std::span<const std::uint8_t> data);
Pattern read_stc(std::span<const std::uint8_t> data);
Pattern read_tap(std::span<const std::uint8_t> data);
// Throws DesignReadError when the file does not start with 55 01 00, or ends within its 256-byte
// header or right after it.
Pattern read_bro(std::span<const std::uint8_t> data);
Pattern read_dsz(std::span<const std::uint8_t> data);
Pattern read_emd(std::span<const std::uint8_t> data);
Pattern read_fxy(std::span<const std::uint8_t> data);
Pattern read_gt(std::span<const std::uint8_t> data);
Pattern read_ksm(std::span<const std::uint8_t> data);
Pattern read_max(std::span<const std::uint8_t> data);
Pattern read_new(std::span<const std::uint8_t> data);
Pattern read_zxy(std::span<const std::uint8_t> data);

}  // namespace embroidery
