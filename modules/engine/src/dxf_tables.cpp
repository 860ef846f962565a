#include "dxf_tables.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "dxf_sections.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"

// The TABLES loop and the LAYER table.
namespace torv::io::dxf {
namespace {

// The values of one LAYER record while it is read.
struct LayerRecordFields {
  bool open = false;
  std::string name;
  std::string description;
  std::string handle;
  std::string linetype = "Continuous";
  std::int32_t colourIndex = 7;
  std::int32_t flags = 0;
  std::int32_t plot = 1;
  std::string materialHandle;
  std::int32_t lineweight = -1;
  std::string plotStyleHandle;
  std::int32_t trueColour = -1;
  std::int32_t transparency = 0;
  std::string application;
  std::int32_t applicationStrings = 0;
};

void setLayerProperties(engine::Layer& layer, const LayerRecordFields& fields) {
  // Wide enough for the magnitude of the most negative index.
  const std::int64_t index = std::abs(static_cast<std::int64_t>(fields.colourIndex));
  if (index >= 1 && index <= 255) layer.color = engine::Color::fromIndex(static_cast<std::uint8_t>(index));
  if (fields.trueColour >= 0) layer.color = colourFromRgb(fields.trueColour);
  layer.on = fields.colourIndex >= 0;
  layer.frozen = (fields.flags & 1) != 0;
  layer.locked = (fields.flags & 4) != 0;
  layer.lineweight = static_cast<std::int16_t>(fields.lineweight);
  layer.linetype = fields.linetype;
  layer.plottable = fields.plot != 0;
  if (!fields.description.empty()) layer.description = fields.description;
  if (fields.transparency != 0) layer.transparency = std::clamp(transparencyPercent(fields.transparency), 0, 90);
  if (!fields.plotStyleHandle.empty()) layer.setPlotStyleName(fields.plotStyleHandle);
}

// Applies the gathered record and starts the next. A record without a name
// is kept gathering: its values carry over into the next record.
void flushLayerRecord(engine::Drawing& drawing, LayerRecordFields& fields) {
  if (!fields.open || fields.name.empty()) return;
  engine::Layer* layer = drawing.layers.findByName(fields.name);
  if (layer == nullptr) {
    auto made = std::make_unique<engine::Layer>();
    made->name = fields.name;
    engine::Layer* raw = made.get();
    if (drawing.layers.insert(std::move(made))) layer = raw;
  }
  if (layer != nullptr) {
    DxfReadState& state = readState();
    if (!fields.handle.empty()) state.layerNamesByHandle[fields.handle] = fields.name;
    if (!fields.materialHandle.empty()) state.layerMaterials.emplace_back(fields.name, fields.materialHandle);
    setLayerProperties(*layer, fields);
  }
  fields = LayerRecordFields{};
}

void takeLayerPair(LayerRecordFields& fields, const GroupCodePair& pair) {
  switch (pair.code) {
    case 2: fields.name = pair.value; break;
    case 4: fields.description = pair.value; break;
    case 5: fields.handle = pair.value; break;
    case 6: fields.linetype = pair.value; break;
    case 347: fields.materialHandle = pair.value; break;
    case 390: fields.plotStyleHandle = pair.value; break;
    case 62: fields.colourIndex = toInt(pair.value); break;
    case 70: fields.flags = toInt(pair.value); break;
    case 290: fields.plot = toInt(pair.value); break;
    case 370: fields.lineweight = toInt(pair.value); break;
    case 420: fields.trueColour = toInt(pair.value); break;
    case 440: fields.transparency = toInt(pair.value); break;
    case 1001:
      fields.application = pair.value;
      fields.applicationStrings = 0;
      break;
    case 1000:
      // The layer description as another program stores it: the second
      // string of its application data.
      if (engine::equalsCaseFree(fields.application, "AcAecLayerStandard") && ++fields.applicationStrings == 2) {
        fields.description = pair.value;
      }
      break;
    case 1071:
      if (engine::equalsCaseFree(fields.application, "AcCmTransparency")) fields.transparency = toInt(pair.value);
      break;
    default: break;
  }
}

// True when the pair ends the table.
bool takeLayerTablePair(engine::Drawing& drawing, LayerRecordFields& fields, const GroupCodePair& pair) {
  if (pair.code != 0) {
    if (fields.open) takeLayerPair(fields, pair);
    return false;
  }
  flushLayerRecord(drawing, fields);
  if (endsTable(pair)) return true;
  if (pair.value == "LAYER") fields.open = true;
  return false;
}

// Starts the reader of the named table with the pair after the name pair
// already read; false when the name has no reader.
bool startTableReader(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair, const std::string& name,
               bool& readOn) {
  if (name == "LAYER") {
    readOn = parseLayerTable(drawing, in, pair);
  } else if (name == "LTYPE") {
    readOn = readLinetypeTable(drawing, in, pair);
  } else if (name == "STYLE") {
    readOn = readTextStyleTable(drawing, in, pair);
  } else if (name == "VPORT") {
    readOn = readViewportTable(drawing, in, pair);
  } else if (name == "VIEW") {
    readOn = readViewTable(drawing, in, pair);
  } else if (name == "UCS") {
    readOn = readUcsTable(drawing, in, pair);
  } else if (name == "APPID") {
    readOn = readAppIdTable(drawing, in, pair);
  } else if (name == "BLOCK_RECORD") {
    readOn = readBlockRecordTable(drawing, in, pair);
  } else if (name == "DIMSTYLE") {
    readOn = readDimStyleTable(drawing, in, pair);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool endsTable(const GroupCodePair& pair) noexcept {
  return pair.code == 0 && (pair.value == "ENDTAB" || pair.value == "ENDSEC" || pair.value == "EOF");
}

bool endsSection(const GroupCodePair& pair) noexcept {
  return pair.code == 0 && (pair.value == "ENDSEC" || pair.value == "EOF");
}

bool parseLayerTable(engine::Drawing& drawing, std::istream& in, GroupCodePair& pair) {
  LayerRecordFields fields;
  // The pair after the table name is normally the table's handle and is
  // dropped; a code-0 pair there is already the first record or the end.
  if (pair.code == 0 && takeLayerTablePair(drawing, fields, pair)) return true;
  while (readGroupCodePair(in, pair)) {
    if (takeLayerTablePair(drawing, fields, pair)) return true;
  }
  return false;
}

void readTablesSection(std::istream& in, GroupCodePair& pair, engine::Drawing& drawing) {
  GroupCodePair name;
  if (!readGroupCodePair(in, pair)) return;
  while (true) {
    if (pair.code == 0 && pair.value == "ENDSEC") return;
    if (pair.code == 0 && pair.value == "TABLE" && readGroupCodePair(in, name) && name.code == 2) {
      bool readOn = true;
      // Only the layer reader expects the table's handle pair read for it.
      const bool layer = name.value == "LAYER";
      if (layer && !readGroupCodePair(in, pair)) return;
      if (startTableReader(drawing, in, pair, name.value, readOn)) {
        if (!readOn || endsSection(pair)) return;
      }
    }
    if (!readGroupCodePair(in, pair)) return;
  }
}

}  // namespace torv::io::dxf
