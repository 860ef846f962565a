#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf_assembled.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/dxf_pairs.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/hatch.hpp"
#include "torv/engine/region.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/tolerance.hpp"
#include "torv/engine/xdata.hpp"
#include "torv/math/vector.hpp"

namespace torv::engine {
struct DimStyle;
class PolylineEntity;
}

// Collecting the groups of one DXF entity into a flat record of slots named
// by group code, and building engine entities from it. The ENTITIES and the
// BLOCKS section readers share both.
namespace torv::io::dxf {

// A helix: its own groups after 100 "AcDbHelix"; before that marker it is
// read as a spline.
struct HelixData {
  bool isHelix = false;
  bool inHelixData = false;
  math::Vector3 axisBase;
  math::Vector3 start;
  math::Vector3 axisVector{0, 0, 1};
  double radius = 1;
  double turns = 3;
  double turnHeight = 0;
  bool rightHanded = true;
  std::int32_t constraint = 0;

  // True when the pair was taken.
  bool accept(std::int32_t code, const std::string& value);
};

// A hatch's seed points and gradient, which follow its boundary data.
struct HatchExtras {
  bool inSeeds = false;
  bool seedXPending = false;
  double seedX = 0;
  std::vector<math::Vector2> seedPoints;
  bool inGradient = false;
  std::optional<engine::HatchGradient> gradient;

  bool accept(std::int32_t code, const std::string& value);
};

struct LeaderExtras {
  std::int32_t hooklineDirection = 0;  // 74
  std::int32_t hooklineFlag = 0;  // 75
  double textWidth = 0;  // 41
  std::string annotationHandle;  // 340

  bool accept(std::int32_t code, const std::string& value);
  void reset() { *this = LeaderExtras{}; }
};

// The column groups of an MTEXT, most of them inside its embedded object.
struct MTextColumnData {
  bool inEmbeddedObject = false;
  std::int32_t columnType = 0;
  std::int32_t columnCount = 0;
  double columnWidth = 0;
  double gutter = 0;
  bool flowReversed = false;
  bool autoHeight = false;
  std::vector<double> columnHeights;
  double definedHeight = 0;

  bool accept(std::int32_t code, const std::string& value);
  void reset() { *this = MTextColumnData{}; }
};

// The 3D view groups of a VIEWPORT. Never takes a pair: the same groups
// also fill the plain slots.
struct ViewportExtras {
  math::Vector3 viewDirection{0, 0, 1};
  math::Vector3 viewTarget;
  double lensLength = 50;
  double frontClip = 0;
  double backClip = 0;
  std::int32_t shadePlotMode = 0;
  std::string viewportUcsName;
  math::Vector3 ucsOrigin;
  math::Vector3 ucsXAxis{1, 0, 0};
  math::Vector3 ucsYAxis{0, 1, 0};
  double ucsElevation = 0;
  std::int32_t orthoType = 0;

  void accept(std::int32_t code, const std::string& value);
};

// One entity's groups, collected between its code-0 pair and the next. The
// builder returns every field to its initial value after each entity but
// those it keeps across entities (marked below).
struct PendingSlots {
  // Identity and common properties.
  std::string kind;
  std::uint64_t handle = 0;
  std::string layer = "0";
  std::string linetype;
  std::string styleName;
  std::int32_t color = 256;
  std::int32_t trueColor = -1;
  std::int32_t lineweight = -1;
  double linetypeScale = 1.0;
  std::int32_t transparency = 0;
  std::string plotStyle;
  std::int32_t paperSpace = 0;
  double elevation38 = 0;
  double extrusionX = 0;
  double extrusionY = 0;
  double extrusionZ = 1;
  bool flag290 = false;
  std::string xdataApp;
  engine::XdataMap xdata;
  double entityThickness = 0;  // 39
  std::string entityMaterialHandle;  // 347
  std::string entityVisualStyleHandle;  // 348

  // Points and numbers by group code.
  double x10 = 0, y20 = 0, z30 = 0;
  double x11 = 0, y21 = 0, z31 = 0;
  bool has11 = false;
  double x12 = 0, y22 = 0, z32 = 0;
  double x13 = 0, y23 = 0, z33 = 0;
  bool has13 = false;
  double x14 = 0, y24 = 0;
  double x15 = 0, y25 = 0;
  double x16 = 0, y26 = 0;
  double real40 = 0, real41 = 0, real42 = 0, real43 = 0, real44 = 0, real45 = 0, real140 = 0;
  double angle50 = 0, angle51 = 0, angle52 = 0, angle53 = 0;
  bool has50 = false, has52 = false, has53 = false;
  std::int32_t int68 = 1, int69 = 0;
  std::int32_t int70 = 0, int70second = 0;
  bool arcDimFirst70Seen = false;
  std::int32_t int71 = 0, int72 = 0, int73 = 0, int74 = 0, int75 = 0;
  std::int32_t int90 = 0, int91 = 0, int92 = 0, int172 = 0;
  std::int32_t int281 = -1, int282 = -1, int283 = -1, int291 = -1;
  std::int32_t color63 = 256;
  std::int32_t color421 = -1;
  std::int32_t transparency441 = 0;

  // Texts.
  std::string text;
  std::string name2;
  std::string text3;
  std::string text4;
  std::string handle340;
  std::string handle360;
  std::vector<std::string> refs331;

  // Modes, set when the kind opens.
  bool lwMode = false;
  bool splineMode = false;
  bool mtextMode = false;
  bool hatchMode = false;
  bool leaderMode = false;
  bool mlineMode = false;
  bool regionMode = false;
  bool toleranceMode = false;
  bool tableMode = false;

  // Per-mode lists; the last vertex of a list mode stays pending in its
  // slots until the builder completes the list.
  bool noPendingVertex = true;
  std::vector<math::Vector2> lwVertices;
  std::vector<double> lwBulges, lwStartWidths, lwEndWidths;
  double lwBulge = 0, lwStartWidth = 0, lwEndWidth = 0;
  std::vector<math::Vector2> controlPoints;
  std::vector<double> controlZ;
  std::vector<math::Vector2> fitPoints;
  std::vector<double> fitZ;
  bool fitPointPending = false;
  std::vector<double> knots;
  std::vector<double> splineWeights;  // 41 in the spline mode
  std::int32_t splineDegree = 3;
  HelixData helix;
  std::vector<math::Vector2> leaderVertices;
  std::int32_t leaderInt71 = 1;
  LeaderExtras leaderExtras;
  MTextColumnData mtextColumns;
  ViewportExtras viewportExtras;
  std::vector<math::Vector2> mlineVertices;
  std::int32_t mlineInt70 = 1, mlineInt71 = 0, mlineInt73 = 2;
  bool mlineHas74 = false;
  math::Vector2 mlineFirstDirection;  // kept by the reset
  math::Vector2 mlineFirstMiter;  // kept by the reset
  bool mlineOffsetPending = false;
  std::vector<double> mlineOffsets;
  std::vector<math::Vector2> clipVertices;  // kept by the reset; the WIPEOUT branch empties it
  std::vector<math::Vector2> hatchCurrentLoop;
  std::int32_t hatchCurrentFlags = 0;
  std::vector<std::vector<math::Vector2>> hatchPointLoops;
  std::vector<std::int32_t> hatchPointLoopFlags;
  bool inBoundaryData = false;
  std::vector<GroupCodePair> hatchBoundaryPairs;
  std::int32_t hatchStyle = 0;
  std::int32_t hatchPatternType = -1;
  bool hatchPatternDouble = false;
  bool inPatternData = false;
  // The pattern definition groups (53, 43, 44, 45, 46, 49, 79) in file
  // order, for the pattern-line reader.
  std::vector<GroupCodePair> hatchPatternPairs;
  HatchExtras hatchExtras;
  std::vector<engine::RegionLoop> regionLoops;
  std::vector<std::string> toleranceLines;
  std::vector<std::string> tableCellTexts;
  std::vector<double> tableRowHeights, tableColumnWidths;
  std::vector<std::int32_t> tableCellFlags;
  std::vector<GroupCodePair> rawPairs;
  bool afterSectionMarker = false;
};

// A heavy polyline from its POLYLINE to its SEQEND, kept across entities.
struct HeavyPolylineState {
  bool open = false;
  PendingSlots saved;  // the POLYLINE's own record: flags, widths, common properties
  double elevation = 0;
  std::vector<PolylineVertex> vertices;
  std::vector<std::uint64_t> handles;  // of the VERTEX entities and the SEQEND
  engine::XdataMap xdata;  // the POLYLINE's, set aside while its vertices come
};

// The loops of a region written as separate polylines, and those polylines,
// held until the region is complete. `released` holds polylines whose
// region broke off; the builder hands them to the destination as they are.
struct RegionLoopSequence {
  std::vector<engine::RegionLoop> loops;
  std::vector<std::unique_ptr<engine::Entity>> held;
  std::vector<std::unique_ptr<engine::Entity>> released;

  // Gives up the current sequence: its polylines go to `released`.
  void releaseHeld();
};

struct PendingEntity : PendingSlots {
  explicit PendingEntity(engine::Drawing& target) : drawing(target) {}

  engine::Drawing& drawing;

  // Kept across entities: the last block reference, by entity id (0: none),
  // for the ATTRIB entities that follow it.
  std::uint64_t lastInsert = 0;
  // That block reference itself, never owned: its destination owns it.
  engine::BlockReferenceEntity* lastInsertEntity = nullptr;
  HeavyPolylineState heavyPolyline;
  RegionLoopSequence regionSequence;

  // Starts collecting an entity of this kind and sets its mode.
  void open(const std::string& entityKind);
  // Back to the initial values, but for the fields kept across entities.
  // `keepXdata` leaves the extended data.
  void reset(bool keepXdata = false);
};

// The ENTITIES reader: from the pair after the section name up to 0
// "ENDSEC" or "EOF", or until a read fails.
void parseEntities(engine::Drawing& drawing, std::istream& in);

[[nodiscard]] bool isSurfaceKind(std::string_view kind) noexcept;
// The kinds whose every pair is kept in file order for a body reader.
[[nodiscard]] bool rawPairKinds(std::string_view kind) noexcept;
[[nodiscard]] bool isCommonPropertyCode(std::int32_t code) noexcept;
// Kinds for which 290 means something else than the annotative flag.
[[nodiscard]] bool ownsCode290(std::string_view kind) noexcept;

// Routes one non-zero pair into the record.
void collectPair(PendingEntity& record, const GroupCodePair& pair);

// ENTITIES: builds the collected entity (nothing while `kind` is empty),
// adds it to the drawing and resets the record.
void buildEntity(PendingEntity& record);

// Where the BLOCKS section puts each entity it builds.
using EntitySink = std::function<void(std::unique_ptr<engine::Entity>)>;
// BLOCKS: as buildEntity, but only while a block or a paper-space block is
// open, handing the entity to the sink.
void buildBlockEntity(PendingEntity& record, const EntitySink& sink, bool blockOpen, bool paperSpaceBlock);
// Hands the polylines of a region sequence that broke off to the sink;
// `endOfSequence` (a section or block ends) gives up the open sequence first.
void releaseRegionLoopPolylines(PendingEntity& record, const EntitySink& sink, bool endOfSequence = false);

// The entity of the record's kind, its common properties applied; null for
// kinds that build nothing. `inBlocks` tells the BLOCKS variant.
[[nodiscard]] std::unique_ptr<engine::Entity> makeEntity(PendingEntity& record, bool inBlocks);

// The record's common properties onto the entity, with the normal folded
// into the world XY plane where the kind allows.
void applyCommonProperties(engine::Entity& entity, const PendingEntity& record, double elevation);
[[nodiscard]] bool isNegativeZNormal(double x, double y, double z) noexcept;

// Rewrites the in-plane data of an entity for the opposite normal. False for
// kinds it does not handle; `elevationUnchanged` is set when the kind keeps
// its elevation in world terms.
bool flipEntityNormal(engine::Entity& entity, bool& elevationUnchanged);

// Helpers shared by the entity builders.
[[nodiscard]] bool kindsWithPointElevation(std::string_view kind) noexcept;
[[nodiscard]] double entityElevation(std::string_view kind, double code38, double code30) noexcept;
[[nodiscard]] std::optional<double> acadXdataOverride(const engine::XdataMap& xdata, std::int32_t code);
[[nodiscard]] std::unique_ptr<engine::Solid2DEntity> makeSolid2D(std::string_view kind, double x1, double y1,
                                                                 double x2, double y2, double x3, double y3,
                                                                 double x4, double y4, bool hasFourth);
[[nodiscard]] engine::ToleranceRow parseToleranceRow(const std::string& row);
void appendHexBytes(std::vector<std::uint8_t>& bytes, std::string_view text);
[[nodiscard]] std::vector<engine::ToleranceRow> parseToleranceText(std::string text);
[[nodiscard]] std::string takeMaterialCondition(std::string cell, std::uint8_t& condition);
// DXF justifications as the engine's alignments; false (outputs untouched)
// for the default alignment and the aligned and fit modes.
bool textAlignmentFromDxf(std::int32_t horizontal, std::int32_t vertical, std::uint8_t& hAlign,
                          std::uint8_t& vAlign) noexcept;
[[nodiscard]] double dimStyleTextHeight(const engine::DimStyle& style) noexcept;

// Builders of the kinds with readers of their own (dimensions, hatches,
// leaders, multileaders, heavy polylines, block references, regions and
// meshes); null when the record builds nothing.
[[nodiscard]] std::unique_ptr<engine::Entity> buildDimensionKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildHatchKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildHeavyPolylineKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildLeaderKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildMLeaderKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildMeshKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildInsertKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildAttributeKind(PendingEntity& record, bool inBlocks);
[[nodiscard]] std::unique_ptr<engine::Entity> buildRegionKind(PendingEntity& record, bool inBlocks);
// The polyline itself, null while it waits as a loop of a region, or the
// region its last loop completes.
[[nodiscard]] std::unique_ptr<engine::Entity> regionFromLoopPolyline(PendingEntity& record,
                                                                     std::unique_ptr<engine::PolylineEntity> polyline);

// Finishes a leader made from its vertices and text: hook line, annotation
// and arrow block.
void completeLeader(engine::LeaderEntity& leader, const LeaderExtras& extras, const engine::XdataMap& xdata,
                    const engine::DimStyleTable& styles, const std::string& styleName);

}  // namespace torv::io::dxf
