#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "torv/dwg/basic_types.hpp"

// The compound field encodings that object encoders share. Texts go to the
// string stream of an ObjectWriter; everything else to a plain BitWriter
// (normally the writer's data stream).
namespace kdraw::dwg {

struct BitWriter;
struct ObjectWriter;
struct CmColor;
struct DwgEed;

// CMC: index, true colour and flags to the data stream; the names present
// by the flags to the string stream.
void writeCmColor(ObjectWriter& writer, const CmColor& color);

// TU into the string stream; marks the writer as having one. A text longer
// than a count can say (32767 units) is cut there, before a split pair.
void writeText(ObjectWriter& writer, const std::vector<std::uint16_t>& units);

// BE: the bit 1 for (0, 0, 1), else 0 and the three values.
void writeExtrusion(BitWriter& out, double x, double y, double z);

// BT: the bit 1 for +0.0 (not -0.0), else 0 and the value.
void writeThickness(BitWriter& out, double value);

// DD: the value coded by how many of its leading bytes it shares with the default.
void writeDefaultedDouble(BitWriter& out, double value, double defaultValue);

void writePoint3(BitWriter& out, const Point3& point);     // 3BD
void writeRawDoublePair(BitWriter& out, double x, double y);  // 2RD

// Exactly n raw bytes: the given ones, then zeros where they run out.
void writeFixedBytes(BitWriter& out, const std::vector<std::uint8_t>& bytes, std::size_t n);

// Each record with bytes (an empty one is left out, and so is one of more
// than 32767 bytes, which its size field cannot hold), then the end mark.
void writeEed(BitWriter& out, const std::vector<DwgEed>& eed);

}  // namespace kdraw::dwg
