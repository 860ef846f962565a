/*
 * Reads ATTDEF and ATTRIB entities from a DXF pair stream through one shared template.
 * readAttributeEntity creates an empty entity and consumes pairs until the next code 0. Each pair
 * goes to readDxfCommonGroup first and reaches the class's own group reader only when that returns
 * false. Both public group readers forward to readAttributeGroup, so the two classes accept the
 * same codes except 3.
 */
#include "torv/dwg/dxf_attributes.hpp"

#include "torv/dwg/dxf_entity_groups.hpp"

namespace kdraw {
namespace {

// The groups of both attribute classes; in attributes 73 is the field
// length and 74 the vertical alignment.
template <class Attribute>
void readAttributeGroup(Attribute& e, const DxfPair& pair) {
  const std::string& v = pair.value;
  switch (pair.code) {
    case 1: e.value = v; break;
    case 2: e.tag = v; break;
    case 3:
      // The requires test is decided at compile time: only a class with a prompt member stores
      // code 3, and for the other class the pair is consumed and dropped.
      if constexpr (requires { e.prompt; }) e.prompt = v;
      break;
    case 7: e.style = v; break;
    // Each coordinate arrives as its own group, so a missing 20 or 30 leaves that axis at its
    // default.
    case 10: e.insertionPoint.x = parseDxfReal(v); break;
    case 20: e.insertionPoint.y = parseDxfReal(v); break;
    case 30: e.insertionPoint.z = parseDxfReal(v); break;
    case 11: e.alignmentPoint.x = parseDxfReal(v); break;
    case 21: e.alignmentPoint.y = parseDxfReal(v); break;
    case 31: e.alignmentPoint.z = parseDxfReal(v); break;
    case 40: e.height = parseDxfReal(v); break;
    case 41: e.widthFactor = parseDxfReal(v); break;
    case 50: e.rotation = parseDxfReal(v); break;
    case 51: e.oblique = parseDxfReal(v); break;
    case 70: e.flags = parseDxfInt(v); break;
    case 71: e.generationFlags = parseDxfInt(v); break;
    case 72: e.horizontalAlignment = parseDxfInt(v); break;
    case 73: e.fieldLength = parseDxfInt(v); break;
    case 74: e.verticalAlignment = parseDxfInt(v); break;
    case 210: e.normal.x = parseDxfReal(v); break;
    case 220: e.normal.y = parseDxfReal(v); break;
    case 230: e.normal.z = parseDxfReal(v); break;
    // Any nonzero integer locks the position; text that does not parse gives 0, so it stays
    // unlocked.
    case 280: e.lockPosition = parseDxfInt(v) != 0; break;
    default: break;
  }
}

template <class Attribute>
std::unique_ptr<Attribute> readAttributeEntity(DxfPairReader& reader,
                                               void (*readOwnGroup)(Attribute&, const DxfPair&)) {
  auto entity = std::make_unique<Attribute>();
  DxfPair pair;
  while (reader.next(pair)) {
    // A code 0 starts the next entity; it is pushed back so the caller's loop reads it again
    // instead of losing it.
    if (pair.code == 0) {
      reader.pushBack(pair);
      break;
    }
    if (!readDxfCommonGroup(*entity, pair)) readOwnGroup(*entity, pair);
  }
  // When the stream ends first, the entity is returned with whatever groups were read.
  return entity;
}

}  // namespace

void readAttDefGroup(AttDefEntity& entity, const DxfPair& pair) { readAttributeGroup(entity, pair); }

void readAttribGroup(AttribEntity& entity, const DxfPair& pair) { readAttributeGroup(entity, pair); }

std::unique_ptr<AttDefEntity> readDxfAttDef(DxfPairReader& reader) {
  return readAttributeEntity<AttDefEntity>(reader, readAttDefGroup);
}

std::unique_ptr<AttribEntity> readDxfAttrib(DxfPairReader& reader) {
  return readAttributeEntity<AttribEntity>(reader, readAttribGroup);
}

}  // namespace kdraw
