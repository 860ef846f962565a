#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dxf_acis.hpp"
#include "dxf_sections.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/dxf_conversions.hpp"
#include "torv/engine/dxf_read_state.hpp"
#include "torv/engine/layout.hpp"

// The ACDSDATA section: ACIS models in SAB bytes written as hexadecimal,
// each under the handle of the solid it belongs to. The section follows the
// entities, so the models are attached once every section is read.
namespace torv::io::dxf {
namespace {

// One ACDSRECORD up to the next code-0 pair (left in `pair`); false when
// the input ended inside it.
bool readAcdsRecord(std::istream& in, GroupCodePair& pair) {
  std::string handle;
  bool asmData = false;
  std::vector<std::uint8_t> bytes;
  bool more = false;
  while ((more = readGroupCodePair(in, pair)) && pair.code != 0) {
    if (pair.code == 320) handle = pair.value;
    if (pair.code == 2 && pair.value == "ASM_Data") asmData = true;
    if (pair.code == 310 && asmData && pair.value.size() >= 2) {
      const std::string& hex = pair.value;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(hexDigitValue(hex[i]) * 16 + hexDigitValue(hex[i + 1])));
      }
    }
  }
  if (asmData && !handle.empty() && !bytes.empty()) {
    readState().acisDataByHandle[upperCased(handle)] = std::move(bytes);
  }
  return more;
}

engine::Solid3DEntity* waitingSolid(engine::Drawing& drawing, std::uint64_t id) {
  engine::Entity* entity = drawing.entityById(id);
  if (entity == nullptr) entity = engine::findLayoutEntity(drawing.layouts, id);
  for (auto it = drawing.blocks.records.begin(); entity == nullptr && it != drawing.blocks.records.end(); ++it) {
    for (const auto& candidate : it->second->entities) {
      if (candidate->id == id) {
        entity = candidate.get();
        break;
      }
    }
  }
  return dynamic_cast<engine::Solid3DEntity*>(entity);
}

}  // namespace

int hexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

void readAcdsDataSection(std::istream& in, engine::Drawing&) {
  GroupCodePair pair;
  if (!readGroupCodePair(in, pair)) return;
  for (;;) {
    if (pair.code == 0 && (pair.value == "ENDSEC" || pair.value == "EOF")) return;
    if (pair.code == 0 && pair.value == "ACDSRECORD") {
      if (!readAcdsRecord(in, pair)) return;
      continue;
    }
    if (!readGroupCodePair(in, pair)) return;
  }
}

void attachAcisModels(engine::Drawing& drawing) {
  DxfReadState& state = readState();
  for (const auto& [id, handle] : state.pendingAcisEntities) {
    const auto found = state.acisDataByHandle.find(upperCased(handle));
    if (found == state.acisDataByHandle.end()) continue;
    engine::Solid3DEntity* solid = waitingSolid(drawing, id);
    if (solid == nullptr) continue;
    // Setting a model renews the GUID; the one the file gave has to stay.
    std::string guid = solid->guid;
    solid->setAcisData(found->second, {}, solid->modelerVersion);
    solid->setGuid(std::move(guid));
  }
  state.pendingAcisEntities.clear();
  state.acisDataByHandle.clear();
}

}  // namespace torv::io::dxf
