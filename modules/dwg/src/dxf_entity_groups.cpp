/*
 * Applies the DXF groups that every entity shares and reports whether it took the pair, so
 * per-class readers see only the rest. Codes 1000 to 1071 go to extended data, grouped under the
 * application named by the latest 1001.
 */
#include "torv/dwg/dxf_entity_groups.hpp"

#include <cstdint>

namespace kdraw {
namespace {

// 1001 names the application that the items after it belong to.
void readXdataPair(Entity& entity, const DxfPair& pair) {
  if (pair.code == 1001) {
    entity.xdata.push_back({pair.value, {}});
  } else if (!entity.xdata.empty()) {
    entity.xdata.back().addItem(pair);
  }
}

// Red in bits 16 to 23, green in 8 to 15, blue in 0 to 7; the index goes to 0.
void setTrueColor(Entity& entity, std::int32_t value) {
  const auto rgb = static_cast<std::uint32_t>(value);
  entity.colorIndex = 0;
  // For example 0x00FF8000 gives red 255, green 128, blue 0; the top byte is ignored.
  entity.trueColor = {1, static_cast<std::uint8_t>(rgb >> 16 & 0xFF), static_cast<std::uint8_t>(rgb >> 8 & 0xFF),
                      static_cast<std::uint8_t>(rgb & 0xFF)};
}

}  // namespace

bool readDxfCommonGroup(Entity& entity, const DxfPair& pair) {
  if (pair.code >= 1000 && pair.code <= 1071) {
    readXdataPair(entity, pair);
    return true;
  }
  switch (pair.code) {
    case 5: entity.handle = parseDxfHandle(pair.value); return true;
    case 6: entity.linetype = pair.value; return true;
    case 8: entity.layer = pair.value; return true;
    case 39: entity.thickness = parseDxfReal(pair.value); return true;
    case 48: entity.linetypeScale = parseDxfReal(pair.value); return true;
    case 62:
      // Code 62 clears a true colour and 420 sets the index to 0, so whichever of the two comes
      // last wins.
      entity.colorIndex = parseDxfInt(pair.value);
      entity.trueColor = {};
      return true;
    case 67: entity.paperSpace = parseDxfInt(pair.value) != 0; return true;
    case 347: entity.material = '\x01' + pair.value; return true;
    case 370: entity.lineweight = parseDxfInt(pair.value); return true;
    case 420: setTrueColor(entity, parseDxfInt(pair.value)); return true;
    default: return false;
  }
}

}  // namespace kdraw
