// Feeds arbitrary text to the DWG library's DXF pair reader and its entity
// and object readers, and checks what must hold for any input: lines stay
// within their cut, an entity reader stops at a code-0 pair or the end, the
// colour and material of what it read keep their invariants, and an image or
// wipeout boundary keeps every vertex read but one closing copy.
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

// Where the pair reader stands in the text. Straight from the buffer: the
// stream's own tellg fails once the end of the text has been seen.
std::streamoff readPosition(std::istringstream& in) {
  return in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
}

// How many boundary vertices (group 24) the image or wipeout whose pairs
// start at `from` gives, counted by a reader of its own over the same text.
// It reads a first pair of its own, so that it takes no byte-order mark off
// a line in the middle of the text.
std::size_t boundaryVertexCount(const std::string& text, std::streamoff from) {
  if (from < 0 || static_cast<std::size_t>(from) > text.size()) return 0;
  std::istringstream in("0\nSTART\n" + text.substr(static_cast<std::size_t>(from)));
  kdraw::DxfPairReader counter(in);
  kdraw::DxfPair pair;
  counter.next(pair);
  std::size_t count = 0;
  while (counter.next(pair) && pair.code != 0) count += pair.code == 24;
  return count;
}

// The boundary keeps every vertex read, except that a polygonal one of four
// or more drops one closing copy of its first vertex; a boundary that ended
// with two copies keeps the other.
template <class Raster>
void checkRaster(const Raster& e, std::size_t verticesRead) {
  checkCommonPart(e);
  const auto& boundary = e.clipBoundary;
  const bool mayDrop = e.clipBoundaryType == 2 && verticesRead >= 4;
  require(boundary.size() == verticesRead || (mayDrop && boundary.size() + 1 == verticesRead));
  if (mayDrop && boundary.size() == verticesRead) {
    require(boundary.back().x != boundary.front().x || boundary.back().y != boundary.front().y);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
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
      const std::size_t vertices = boundaryVertexCount(text, readPosition(in));
      checkRaster(*kdraw::readDxfImage(reader), vertices);
      checkStoppedAtNextEntity(reader);
    } else if (pair.value == "WIPEOUT") {
      const std::size_t vertices = boundaryVertexCount(text, readPosition(in));
      checkRaster(*kdraw::readDxfWipeout(reader), vertices);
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
