#pragma once

#include <cstdint>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/version.hpp"

// Colour values as objects store them. From R2004 a colour field is a colour
// number (BS), a 32-bit value whose top byte says how the colour is given
// (0xC0 by layer, 0xC1 by block, 0xC2 red, green, blue in the low 24 bits,
// 0xC3 a colour number in the low byte, 0xC8 none) and a flag byte that
// announces a colour name (bit 0) and a book name (bit 1); R2000 stores the
// colour number alone.
namespace kdraw::dwg {

// A colour field as stored: the colour number, the 32-bit value, the flags
// and the two names.
using ColorField = CmColor;

// `none`, when given, tells whether the value is 0xC8 (none), which the
// colour itself does not carry. Unknown methods give colour number 0.
[[nodiscard]] Color decodeColorValue(std::uint32_t value, bool* none = nullptr);
[[nodiscard]] std::uint32_t encodeColorValue(const Color& color, bool none);

// A colour field of the R2004 form; its colour number is ignored and its
// names are read through `texts` and dropped.
[[nodiscard]] Color readColor(BitReader& data, const TextSource& texts, bool* none = nullptr);
// The colour number alone for R2000, else as readColor.
[[nodiscard]] Color readColorForRelease(BitReader& data, DwgVersion version, const TextSource& texts);
// The whole field; names only from a string stream (`strings` not null).
[[nodiscard]] ColorField readColorField(BitReader& data, BitReader* strings);
// A dimension-style colour as the number the style keeps: 256 by layer, 0 by
// block, (red, green, blue) | 0x1000000 for a true colour, else the low
// byte; R2000 (`r2004Form` false) the signed colour number. The field's
// names are texts of the object like any other, hence `texts`.
[[nodiscard]] double readDimColor(BitReader& data, bool r2004Form, const TextSource& texts);
// One TU text of the string stream as UTF-16 units; empty, reading nothing,
// without a stream.
[[nodiscard]] std::vector<std::uint16_t> readTextUtf16(BitReader* strings);

}  // namespace kdraw::dwg
