#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/entity_decoding.hpp"
#include "torv/dwg/object_frame.hpp"
#include "torv/dwg/object_reader.hpp"
#include "torv/dwg/version.hpp"

// The symbol-table records a drawing keeps by name: registered
// applications, block headers, layers, text styles, linetypes and dimension
// styles, decoded field by field from one object record. Names come as
// read, in UTF-8 with their case; angles as stored, in radians.
namespace kdraw::dwg {

// The kinds of DecodedTableRecord, by type number: 49, 51, 53, 57, 69.
namespace tablekind {
inline constexpr std::int32_t none = 0, block = 1, layer = 2, textStyle = 3, linetype = 4, dimStyle = 5;
}

// One dash of a linetype with what it draws there.
struct LinetypeDash {
  std::uint16_t shapeCode = 0;  // the shape's number, or a text's place in the strings area
  double xOffset = 0;
  double yOffset = 0;
  double scale = 0;
  double rotation = 0;          // radians
  std::uint16_t shapeFlags = 0;  // 2: the dash holds a text
};

// A decoded symbol-table record; which members count depends on the kind.
struct DecodedTableRecord {
  bool ok = false;  // read exactly, and named (a text style may be an unnamed shape file)
  std::int32_t kind = tablekind::none;
  std::int32_t type = 0;
  std::uint64_t handle = 0;
  std::string name;
  std::uint64_t dataEnd = 0;      // absolute bit where the data cursor stopped
  std::uint64_t expectedEnd = 0;  // and where it had to stop

  // Layer.
  bool isTrueColor = false;
  std::int32_t colorIndex = 7;
  std::uint32_t trueColor = 0;  // 0xRRGGBB when isTrueColor
  bool frozen = false;
  bool on = true;
  bool locked = false;
  bool plottable = true;
  std::int32_t lineweight = -3;

  // Text style.
  std::string fontFile;
  std::string bigFontFile;
  double fixedHeight = 0;  // 0: not fixed
  bool isShapeFile = false;
  bool isVertical = false;
  std::uint8_t generation = 0;
  double widthFactor = 1.0;
  double obliqueAngle = 0;  // radians

  // Block and linetype.
  std::string description;

  // Linetype.
  double patternLength = 0;
  std::vector<double> dashLengths;
  std::vector<LinetypeDash> dashes;
  std::vector<std::uint8_t> stringsArea;        // the texts of text dashes
  std::vector<std::uint64_t> shapeStyleHandles;  // one per dash, or none

  // Block.
  Point3 basePoint;
  std::int32_t ownedCount = 0;  // R2004 and later
  std::int32_t insertUnits = 0;

  // Dimension style: the variables by their upper-case names, numbers,
  // flags and colours alike as doubles.
  std::map<std::string, double> values;
  std::string dimPost;
  std::string dimAPost;
  // From R2007 only; 0 before.
  std::uint64_t textStyleHandle = 0;
  std::uint64_t leaderBlockHandle = 0;
  std::uint64_t arrowBlockHandle = 0;
  std::uint64_t arrowBlock1Handle = 0;
  std::uint64_t arrowBlock2Handle = 0;
};

// A layer's references; 0 where the handle list has none.
struct LayerRefs {
  std::uint64_t linetype = 0;
  std::uint64_t material = 0;  // R2007 and later
  std::vector<DwgEed> eed;     // the layer's extended data
};

// An APPID object's handle and name; false for another type, an R2007+
// object without a string stream, or an empty name. Its other fields are
// not read and nothing checks where the data ends.
bool decodeAppId(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset, DwgVersion version,
                 std::uint64_t& handle, std::string& name);

// A BLOCK_HEADER, LAYER, STYLE, LTYPE or DIMSTYLE record. Any other object
// comes back of kind none with its type; a record that does not decode
// exactly, or is unnamed, with ok false.
[[nodiscard]] DecodedTableRecord decodeTableRecord(const std::uint8_t* buffer, std::uint64_t size,
                                                   std::uint64_t offset, DwgVersion version);
// The R2000 and R2004 path, for an ok frame and a record whose kind and type
// are set: every text stands in the data stream at its place.
[[nodiscard]] DecodedTableRecord decodeTableRecordR2000(const std::uint8_t* buffer, std::uint64_t size,
                                                        std::uint64_t offset, DwgVersion version,
                                                        const ObjectFrame& frame, DecodedTableRecord record);

// A LAYER's linetype and material references and its extended data; all
// empty for any other object. Nothing checks where the data ends.
[[nodiscard]] LayerRefs readLayerHandles(const std::uint8_t* buffer, std::uint64_t size, std::uint64_t offset,
                                         DwgVersion version);

// The fields of each kind after the table-entry flags; texts through
// `texts` (the data stream before R2007, the string stream after). A count
// the record cannot hold sends the cursor to its end, which fails the end
// check as reading the items would have.
void readBlockHeaderFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record,
                           const ReleaseFlags& flags);
void readLayerFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record, const ReleaseFlags& flags);
void readTextStyleFields(BitReader& data, const TextSource& texts, DecodedTableRecord& record,
                         const ReleaseFlags& flags);
// From the dash count to the strings area; the dashes' style handles come
// from the handle list afterwards.
void readLinetypeDashes(BitReader& data, DecodedTableRecord& record, const ReleaseFlags& flags);

}  // namespace kdraw::dwg
