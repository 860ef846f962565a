// Feeds arbitrary text to the DWG library's DXF pair reader and its entity
// and object readers, and checks what must hold for any input: lines stay
// within their cut, an entity reader stops at a code-0 pair or the end, and
// the colour and material of what it read keep their invariants.
//
// Input: DXF text. Each code-0 pair named ATTDEF, ATTRIB, BODY, REGION,
// 3DSOLID, IMAGE or WIPEOUT is read as that entity, one named MATERIAL or
// VISUALSTYLE as that object; every other pair is only parsed.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "torv/dwg/dxf_acis_entities.hpp"
#include "torv/dwg/dxf_attributes.hpp"
#include "torv/dwg/dxf_material.hpp"
#include "torv/dwg/dxf_pairs.hpp"
#include "torv/dwg/visual_style.hpp"

namespace {

constexpr std::size_t kLineCut = 16384;

void require(bool holds) {
  if (!holds) __builtin_trap();
}

void checkText(const std::string& text) { require(text.size() <= kLineCut); }

void checkCommonPart(const kdraw::Entity& e) {
  checkText(e.layer);
  checkText(e.linetype);
  // A true colour sets the index to 0; an index clears the true colour.
  require(e.trueColor[0] <= 1);
  if (e.trueColor[0] == 1) require(e.colorIndex == 0);
  if (e.trueColor[0] == 0) require(e.trueColor[1] == 0 && e.trueColor[2] == 0 && e.trueColor[3] == 0);
  require(e.material.empty() || (e.material[0] == '\x01' && e.material.size() <= kLineCut + 1));
  for (const kdraw::XdataApp& app : e.xdata) {
    checkText(app.appName);
    for (const kdraw::XdataItem& item : app.items) {
      require(item.code >= 1000 && item.code <= 1071 && item.code != 1001);
      require(!(item.code >= 1020 && item.code <= 1033));
      require(item.binary.size() <= kLineCut / 2);
      checkText(item.text);
    }
  }
}

template <class Attribute>
void checkAttribute(const Attribute& e) {
  checkCommonPart(e);
  checkText(e.value);
  checkText(e.tag);
  checkText(e.style);
}

// The reader stopped at the end of the input or before a code-0 pair, which
// it gives next.
void checkStoppedAtNextEntity(kdraw::DxfPairReader& reader) {
  kdraw::DxfPair pair;
  if (!reader.next(pair)) return;
  require(pair.code == 0);
  reader.pushBack(pair);
}

// The groups of one object up to the next code-0 pair, which stays unread.
std::vector<kdraw::DxfGroup> objectGroups(kdraw::DxfPairReader& reader) {
  std::vector<kdraw::DxfGroup> groups;
  kdraw::DxfPair pair;
  while (reader.next(pair)) {
    if (pair.code == 0) {
      reader.pushBack(pair);
      break;
    }
    groups.push_back(kdraw::makeDxfGroup(pair.code, pair.value));
  }
  return groups;
}

template <class Raster>
void checkRaster(const Raster& e) {
  checkCommonPart(e);
  if (e.clipBoundaryType == 2 && e.clipBoundary.size() >= 4) {
    require(e.clipBoundary.back().x != e.clipBoundary.front().x ||
            e.clipBoundary.back().y != e.clipBoundary.front().y);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  kdraw::DxfPairReader reader(in);
  kdraw::DxfPair pair;
  while (reader.next(pair)) {
    checkText(pair.value);
    (void)kdraw::parseDxfReal(pair.value);
    (void)kdraw::parseDxfInt(pair.value);
    (void)kdraw::parseDxfHandle(pair.value);
    if (pair.code != 0) continue;
    if (pair.value == "ATTDEF") {
      const auto attdef = kdraw::readDxfAttDef(reader);
      checkAttribute(*attdef);
      checkText(attdef->prompt);
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "ATTRIB") {
      checkAttribute(*kdraw::readDxfAttrib(reader));
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "BODY") {
      checkCommonPart(*kdraw::readDxfBody(reader));
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "REGION") {
      checkCommonPart(*kdraw::readDxfRegion(reader));
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "3DSOLID") {
      checkCommonPart(*kdraw::readDxfSolid3d(reader));
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "IMAGE") {
      checkRaster(*kdraw::readDxfImage(reader));
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "WIPEOUT") {
      checkRaster(*kdraw::readDxfWipeout(reader));
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "MATERIAL") {
      kdraw::Material material;
      kdraw::parseDxfMaterial(material, objectGroups(reader));
      checkText(material.name);
    } else if (pair.value == "VISUALSTYLE") {
      (void)kdraw::parseDxfVisualStyle(objectGroups(reader));
    }
  }
  const std::string& failure = reader.failure();
  require(failure.empty() || failure == "invalid stoi argument" || failure == "stoi argument out of range");
  return 0;
}
