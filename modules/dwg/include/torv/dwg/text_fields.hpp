#pragma once

#include <string>

#include "torv/dwg/bit_reader.hpp"

namespace kdraw::dwg {

struct ObjectReader;

// TV: a BS length and that many code-page bytes, read as Windows-1252; zero
// bytes are skipped and \U+XXXX escapes are expanded. UTF-8 out.
[[nodiscard]] std::string readText(BitReader& cursor);

// TU: a BS length and that many UTF-16 units, low byte first; zero units are
// skipped. UTF-8 out, without escape expansion.
[[nodiscard]] std::string readUnicodeText(BitReader& cursor);

// A BD from the object's data stream, stored through `target` and returned.
double readBitDoubleInto(ObjectReader& reader, double* target);

}  // namespace kdraw::dwg
