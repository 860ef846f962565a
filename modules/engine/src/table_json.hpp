#pragma once

// The JSON objects of the drawing's table records in the native drawing
// file. Each `applyJson` sets the record's members from one object; a
// member of the wrong type throws the JSON library's type error, which the
// document reader reports. Private to the engine.

#include <string>

#include "json_encodings.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/drawing_records.hpp"
#include "torv/engine/hatch_pattern.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/linetype.hpp"
#include "torv/engine/mleader_style.hpp"
#include "torv/engine/table_style.hpp"
#include "torv/engine/text_style.hpp"

namespace torv::engine {

[[nodiscard]] Json layerToJson(const Layer& layer);
// Only the members present; transparency clamped to 0..90.
void applyJson(Layer& layer, const Json& object);
[[nodiscard]] Json layerFilterToJson(const LayerFilter& filter);
// Sets the target's member named after the layer.
void layerPropertiesToJson(Json& target, const std::string& layerName, const LayerProperties& properties);

[[nodiscard]] Json textStyleToJson(const TextStyle& style);
// Every member but the name; an absent one resets its field to the default,
// except the big font file, which an absent member keeps.
void applyJson(TextStyle& style, const Json& object);
[[nodiscard]] Json linetypeToJson(const Linetype& linetype);
[[nodiscard]] Json hatchPatternToJson(const HatchPattern& pattern);
[[nodiscard]] HatchPattern hatchPatternFromJson(const Json& object);

[[nodiscard]] Json dimStyleToJson(const DimStyle& style);
// Every member but the name, absent ones to their defaults; the dimension
// line extension defaults to the style's own value.
void applyJson(DimStyle& style, const Json& object);

[[nodiscard]] Json mleaderStyleToJson(const MLeaderStyle& style);
void applyJson(MLeaderStyle& style, const Json& object);
[[nodiscard]] Json tableStyleToJson(const TableStyle& style);
void applyJson(TableStyle& style, const Json& object);

}  // namespace torv::engine
