#pragma once

// Readers and writers of the drawing file's table members: layers, layer
// filters and states, linetypes, hatch patterns and the styles. The steps
// and writers of the document name them at their places.

#include "native_members.hpp"

namespace torv::io::native {

void readLayers(const Json& value, LoadContext& context);
void readLayerFilters(const Json& value, LoadContext& context);
// With "layerStateMasks", which counts only beside "layerStates".
void readLayerStates(const Json& value, LoadContext& context);
void writeLayerTables(const engine::Drawing& drawing, Json& root);

void readTextStyles(const Json& value, LoadContext& context);
void readCurrentTextStyle(const Json& value, LoadContext& context);
void readLinetypes(const Json& value, LoadContext& context);
void readCurrentLinetype(const Json& value, LoadContext& context);
void readHatchPatterns(const Json& value, LoadContext& context);
void writeTextAndLineStyles(const engine::Drawing& drawing, Json& root);

void readDimStyles(const Json& value, LoadContext& context);
void readCurrentDimStyle(const Json& value, LoadContext& context);
void readDimStyleOverrides(const Json& value, LoadContext& context);
void readDimStyleNameOverrides(const Json& value, LoadContext& context);
void writeDimStyles(const engine::Drawing& drawing, Json& root);

void readMLeaderStyles(const Json& value, LoadContext& context);
void readCurrentMLeaderStyle(const Json& value, LoadContext& context);
void readTableStyles(const Json& value, LoadContext& context);
void readCurrentTableStyle(const Json& value, LoadContext& context);
void writeMLeaderAndTableStyles(const engine::Drawing& drawing, Json& root);

// The views, the sun, the annotation scales and the coordinate systems.
void readActiveView(const Json& value, LoadContext& context);
void readSun(const Json& value, LoadContext& context);
void readNamedViews(const Json& value, LoadContext& context);
void readAnnotationScales(const Json& value, LoadContext& context);
void readUcsList(const Json& value, LoadContext& context);
void readCurrentUcs(const Json& value, LoadContext& context);
void readUcsOrthoOrigins(const Json& value, LoadContext& context);
void writeViewsAndUcs(const engine::Drawing& drawing, Json& root);

}  // namespace torv::io::native
