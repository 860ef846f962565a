#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "torv/dwg/basic_types.hpp"
#include "torv/dwg/bit_reader.hpp"
#include "torv/dwg/object_reader.hpp"

// The decode records of the object classes that the reader decodes field by
// field (block headers, viewports, sun, materials and styles), and the decode
// functions that run an ObjectReader over one record. The records are
// intermediate: the reader turns them into the Database's records and
// resolves their handles.
namespace kdraw::dwg {

struct ObjectRecord;

// The part every object record begins with.
struct ObjectCommon {
  HandleRef handle;
  std::vector<DwgEed> eed;
  std::int64_t reactorCount = 0;
  bool xdictionaryMissing = true;
  bool hasDsData = false;  // stored only by R2013 and later
  HandleRef owner;
  std::vector<HandleRef> reactors;
  HandleRef xdictionary;
};

// The name part of a table entry.
struct TableEntryName {
  std::vector<std::uint16_t> name;
  bool referenced = false;     // flag bit 64
  bool xrefDependent = false;  // flag bit 16
};

// One value of a typed list; the member filled depends on the value's kind.
struct TypedValue {
  std::int64_t integer = 0;  // kinds 0, 1, 2 and 4
  double real = 0;           // kind 3
  Point3 point;              // kind 5 (x, y) and 6
  std::vector<std::uint16_t> text;  // kind 7
  CmColor color;                    // kind 8
};

struct BlockHeaderData : ObjectCommon {
  TableEntryName entry;
  bool anonymous = false;
  bool hasAttributes = false;
  bool isXref = false;
  bool isOverlaidXref = false;
  bool xrefLoaded = false;
  std::int64_t ownedCount = 0;
  Point3 basePoint;
  std::vector<std::uint16_t> xrefPath;
  std::vector<std::uint16_t> description;
  std::vector<std::int64_t> insertCounts;  // the non-zero bytes of the count run
  std::vector<std::uint8_t> preview;
  std::int32_t insertUnits = 0;
  bool explodable = true;
  std::uint8_t blockScaling = 0;  // 0 any, 1 uniform
  HandleRef xrefBlock;
  HandleRef blockEntity;
  HandleRef endBlockEntity;
  HandleRef layout;
  std::vector<HandleRef> ownedEntities;
  std::vector<HandleRef> inserts;  // as many as the insert counts add up to
};

struct VportData : ObjectCommon {
  TableEntryName entry;
  HandleRef xrefBlock;
  std::vector<TypedValue> values;  // 43 after decoding
  HandleRef background;
  HandleRef visualStyle;
  HandleRef sun;
  HandleRef namedUcs;
  HandleRef baseUcs;
};

struct SunData : ObjectCommon {
  std::int64_t version = 1;
  bool on = false;
  CmColor color;
  double intensity = 1.0;
  bool hasShadow = true;
  std::int64_t julianDay = 2454000;
  std::int64_t milliseconds = 54000000;  // time of day
  bool daylightSaving = false;
  std::int64_t shadowType = 0;
  std::int64_t shadowMapSize = 256;
  std::int64_t shadowSoftness = 1;
};

struct MaterialColorData {
  std::int64_t method = 0;  // 0 the current colour, 1 override
  double factor = 1.0;
  std::uint32_t value = 0xC2000000;
};

struct MaterialMapData {
  double blendFactor = 1.0;
  std::int64_t projection = 2;
  std::int64_t tiling = 1;
  std::int64_t autoTransform = 1;
  std::int64_t source = 1;  // 1: a file name follows
  std::array<double, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // row by row
  std::vector<std::uint16_t> fileName;
};

struct MaterialData : ObjectCommon {
  std::vector<std::uint16_t> name;
  std::vector<std::uint16_t> description;
  MaterialColorData ambientColor;
  MaterialColorData diffuseColor;
  MaterialColorData specularColor;
  MaterialMapData diffuseMap;
  MaterialMapData specularMap;
  MaterialMapData reflectionMap;
  MaterialMapData opacityMap;
  MaterialMapData bumpMap;
  MaterialMapData refractionMap;
  double specularGloss = 0.5;
  double opacity = 1.0;
  double refractionIndex = 1.0;
  double translucence = 0;
  double selfIllumination = 0;
  double reflectivity = 0;
  std::int64_t illuminationModel = 0;
  std::int64_t channelFlags = 127;
  std::int64_t mode = 0;
};

struct MLeaderStyleData : ObjectCommon {
  std::int64_t version = 2;
  std::int64_t contentType = 2;
  std::int64_t drawMLeaderOrder = 0;
  std::int64_t drawLeaderOrder = 0;
  std::int64_t maxLeaderPoints = 2;
  double firstSegmentAngle = 0;
  double secondSegmentAngle = 0;
  std::int64_t leaderLineType = 1;
  CmColor leaderColor;
  HandleRef leaderLinetypeHandle;
  std::int64_t leaderLineweight = -2;
  bool hasLanding = true;
  double landingGap = 0.09;
  bool hasDogleg = true;
  double landingDistance = 0.36;
  std::vector<std::uint16_t> description;
  HandleRef arrowBlockHandle;
  double arrowSize = 0.18;
  std::vector<std::uint16_t> defaultText;
  HandleRef textStyleHandle;
  std::int64_t textLeftAttachment = 1;
  std::int64_t textRightAttachment = 1;
  std::int64_t textAngleType = 1;
  std::int64_t textAlignment = 0;
  CmColor textColor;
  double textHeight = 0.18;
  bool textFrame = false;
  bool textAlignAlwaysLeft = false;
  double alignSpace = 4.0;
  HandleRef blockHandle;
  CmColor blockColor;
  Point3 blockScale{1.0, 1.0, 1.0};
  bool blockScaleEnabled = false;
  double blockRotation = 0;
  bool blockRotationEnabled = false;
  std::int64_t blockConnection = 0;
  double scaleFactor = 1.0;
  bool annotative = false;
  bool overwritePropertyValue = false;
  double breakGapSize = 0.125;
  std::int64_t textAttachmentDirection = 0;
  std::int64_t bottomTextAttachment = 9;
  std::int64_t topTextAttachment = 9;
  bool extendLeaderToText = false;  // stored only by R2013 and later
};

// One visual-style property; `kind` as visualStylePropKind gives it.
struct VisualStylePropData {
  std::int32_t kind = 0;     // 0 integer, 1 real, 2 colour, 3 boolean, 4 text
  std::int64_t integer = 0;  // kinds 0 and 3
  double real = 0;
  CmColor color;
  std::vector<std::uint16_t> text;
  std::int64_t op = 1;
};

struct VisualStyleData : ObjectCommon {
  std::vector<std::uint16_t> name;
  std::int64_t type = 0;
  std::int64_t value177 = 2;
  bool internalUseOnly = false;
  // Filled by the caller with the properties the release stores; the
  // decoder reads exactly these.
  std::vector<VisualStylePropData> properties;
};

struct SectionSettingsData : ObjectCommon {
  std::int64_t sectionType = 2;
  std::int64_t typeSettingsCount = 0;  // settings behind a non-zero count are not decoded
};

// Each builds an ObjectReader over the record, decodes into `out` without
// resetting it first, and says whether the record was consumed exactly.
[[nodiscard]] bool decodeVport(const ObjectRecord& record, bool isR2013OrLater, VportData& out);
[[nodiscard]] bool decodeSun(const ObjectRecord& record, bool isR2013OrLater, SunData& out);
[[nodiscard]] bool decodeMaterial(const ObjectRecord& record, bool isR2013OrLater, MaterialData& out);
[[nodiscard]] bool decodeMLeaderStyle(const ObjectRecord& record, bool isR2013OrLater, MLeaderStyleData& out);
[[nodiscard]] bool decodeVisualStyle(const ObjectRecord& record, bool isR2013OrLater, VisualStyleData& out);
[[nodiscard]] bool decodeSectionSettings(const ObjectRecord& record, bool isR2013OrLater, SectionSettingsData& out);

}  // namespace kdraw::dwg
