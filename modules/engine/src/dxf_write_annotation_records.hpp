#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "torv/math/vector.hpp"

namespace torv::engine {
class DimensionEntity;
class LeaderEntity;
class MLeaderEntity;
class ToleranceEntity;
struct ToleranceRow;
class HatchEntity;
class Solid2DEntity;
class WipeoutEntity;
class ImageEntity;
class ViewportEntity;
}  // namespace torv::engine

// The records of the annotation and area kinds, from group 0 on, through the
// write running on this thread (handles, owners and pointers need one).
namespace torv::io::dxf {

// DIMENSION, ARC_DIMENSION or LARGE_RADIAL_DIMENSION.
void writeDimensionRecord(std::ostream& out, const engine::DimensionEntity& dimension);
// LEADER; a leader holding its own text also writes that text as an MTEXT.
void writeLeaderRecord(std::ostream& out, const engine::LeaderEntity& leader);
void writeMLeaderRecord(std::ostream& out, const engine::MLeaderEntity& leader);
void writeToleranceRecord(std::ostream& out, const engine::ToleranceEntity& tolerance);
// The frame's text: per row the symbol, the tolerance and the datums as
// cells split by "%%v", rows split by line feeds.
[[nodiscard]] std::string toleranceFrameText(const std::vector<engine::ToleranceRow>& rows);

void writeHatchRecord(std::ostream& out, const engine::HatchEntity& hatch);
// Group 78 and the pattern lines of a hatch that is not a solid fill.
void writeHatchPatternLines(std::ostream& out, const engine::HatchEntity& hatch);
// SOLID, or TRACE for a trace.
void writeSolid2dRecord(std::ostream& out, const engine::Solid2DEntity& solid);
void writeWipeoutRecord(std::ostream& out, const engine::WipeoutEntity& wipeout);
void writeImageRecord(std::ostream& out, const engine::ImageEntity& image);
void writeViewportRecord(std::ostream& out, const engine::ViewportEntity& viewport);
// A point of an image's clip boundary in pixels of the image placed at the
// insertion with pixel vectors u and v; (0, 0) solves to (-0.5, H - 0.5).
[[nodiscard]] math::Vector2 clipPointToPixels(math::Vector2 insertion, math::Vector2 u, math::Vector2 v,
                                              double pixelHeight, math::Vector2 point);
// The handle the running write gave the drawing's visual style of that name;
// empty for an empty or unknown name.
[[nodiscard]] std::string visualStyleHandleFor(std::string_view name);

}  // namespace torv::io::dxf
