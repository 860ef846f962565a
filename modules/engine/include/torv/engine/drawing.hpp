#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "torv/engine/annotation_scale.hpp"
#include "torv/engine/block.hpp"
#include "torv/engine/color.hpp"
#include "torv/engine/dim_style.hpp"
#include "torv/engine/drawing_records.hpp"
#include "torv/engine/entity.hpp"
#include "torv/engine/handle_registry.hpp"
#include "torv/engine/hatch_pattern.hpp"
#include "torv/engine/layer.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/linetype.hpp"
#include "torv/engine/mleader_style.hpp"
#include "torv/engine/named_table.hpp"
#include "torv/engine/page_setup.hpp"
#include "torv/engine/table_style.hpp"
#include "torv/engine/text_metrics.hpp"
#include "torv/engine/text_style.hpp"
#include "torv/engine/ucs.hpp"
#include "torv/math/vector.hpp"

namespace torv::io::dxf {
struct ViewTableRecord;
}

namespace torv::engine {

// The in-memory database of one 2D drawing: model-space entities in draw
// order, the named tables, drawing-level settings and the per-drawing system
// variables. Made on the heap, held by unique ownership, never copied; one
// thread at a time changes it (only the handle counter is atomic).
//
// Invariant: every model-space entity has a non-zero handle, is indexed by
// its id, and its handle and id are paired in `handles`. Paper-space
// entities live in their layouts, block entities in their blocks.
class Drawing {
 public:
  // Counted changes of drawing-level settings; adding or removing entities
  // does not count.
  std::uint64_t modificationCount = 0;
  LayerTable layers;
  LayerFilterTable layerFilters;
  BlockTable blocks;
  LayoutTable layouts;
  PageSetupTable namedPageSetups;
  GroupTable groups;
  LinetypeTable linetypes;
  HatchPatternTable hatchPatterns;
  TextStyleTable textStyles;
  DimStyleTable dimStyles;
  MLeaderStyleTable mleaderStyles;
  TableStyleTable tableStyles;
  std::unordered_map<std::string, Ucs> ucsList;
  AnnotationScaleList annotationScales = builtInAnnotationScales();
  std::vector<std::string> shapeFiles;
  std::vector<Material> materials;
  std::vector<VisualStyle> visualStyles;
  std::string currentMaterial;
  std::optional<Sun> sun;
  std::optional<View> activeView;
  // The model-space UCS; `currentUcs()` tells which UCS is in force.
  Ucs modelUcs;
  bool ucsInPaperSpace = false;
  std::optional<Ucs> paperSpaceUcs;
  // Stands in for `modelUcs` while set.
  std::optional<Ucs> replacementUcs;
  // Origins of the orthographic UCSs: 1 top, 2 bottom, 3 front, 4 back,
  // 5 left, 6 right; element 0 unused.
  std::array<math::Vector3, 7> ucsOrthoOrigins{};
  // The id of the viewport entity whose window is active; 0 when none is.
  std::uint64_t activeViewportId = 0;
  std::unordered_set<std::string> appIds;
  HandleRegistry handles;
  std::unordered_map<std::string, std::uint64_t> objectDictionary;
  math::Vector2 basePoint;
  Color currentColor;  // CECOLOR
  // LUNITS in its own order: 1 decimal, 2 scientific, 3 engineering,
  // 4 architectural, 5 fractional (LUNITS itself swaps 1 and 2).
  std::uint8_t linearUnits = 1;
  std::uint8_t linearPrecision = 4;  // LUPREC
  math::Vector2 limitsLower;
  math::Vector2 limitsUpper{420, 297};
  bool limitsCheck = false;  // LIMCHECK
  math::Vector2 snapBase;
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  // System variables kept per drawing, by exact name.
  std::unordered_map<std::string, double> realVariables;
  std::unordered_map<std::string, std::int32_t> intVariables;
  std::unordered_map<std::string, std::string> stringVariables;
  std::unordered_map<std::string, SavedView> namedViews;
  // Per state name (exact), the saved properties of each layer (exact name).
  std::unordered_map<std::string, std::unordered_map<std::string, LayerProperties>> layerStates;
  // The properties a state restores; a state without an entry restores all
  // of them (kAllLayerProperties, never stored).
  std::unordered_map<std::string, std::int32_t> layerStateMasks;
  static constexpr std::int32_t kAllLayerProperties = 2047;

  // Default tables and variables; the process-wide ones go to their store.
  Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;
  ~Drawing();

  // A new drawing for exported sketches and solids: units by name ("in",
  // "ft", "cm", "m", else millimetres), the named layer and the layouts.
  [[nodiscard]] static std::unique_ptr<Drawing> makeDrawing(std::string_view unitName, std::string_view layerName);

  // Entities. An entity arriving without a handle, or with one that another
  // entity holds, gets a fresh handle; one removed earlier returns to its
  // place in the draw order.
  Entity* addEntity(std::unique_ptr<Entity> entity);
  // Null for an unknown id.
  std::unique_ptr<Entity> removeEntity(std::uint64_t id);
  // The replacement takes the entity's handle and place in the draw order;
  // the entity is destroyed. Null, destroying the replacement, for an
  // unknown id.
  Entity* replaceEntity(std::uint64_t id, std::unique_ptr<Entity> replacement);
  // Takes a model-space entity out for another owner: out of the id and
  // handle indexes and the draw order, its draw position remembered; null
  // for an id model space does not hold.
  std::unique_ptr<Entity> detachEntity(std::uint64_t id);
  // Detaches every model-space entity whose handle is listed, in one pass,
  // and returns them in draw order.
  std::vector<std::unique_ptr<Entity>> detachEntitiesByHandle(const std::unordered_set<std::uint64_t>& handles);
  // Moves the entities at those draw positions into the layout in one pass,
  // in draw order, each leaving as `detachEntity` has it and arriving as
  // `Layout::add` has it; false, moving nothing, unless the positions rise
  // strictly and stay below the entity count.
  bool moveEntitiesToLayout(const std::vector<std::size_t>& positions, Layout& layout);
  [[nodiscard]] Entity* entityById(std::uint64_t id) const;
  // Adds handle to id for every entity of the drawing's own list that has a
  // handle.
  void collectHandles(std::unordered_map<std::uint64_t, std::uint64_t>& ids) const;
  [[nodiscard]] Entity* entityByHandle(std::uint64_t handle) const;
  [[nodiscard]] const std::vector<std::unique_ptr<Entity>>& entities() const noexcept { return entities_; }
  // A fresh handle for an entity built before it is added.
  [[nodiscard]] std::uint64_t nextHandle() noexcept;

  // "Layout1" (active) and "Layout2" when there are no layouts; TILEMODE
  // and PSTYLEMODE 1 when absent. Counts no modification.
  void ensureLayouts();
  void resetAnnotationScales();
  // The UCS in force: while a viewport is active (`ucsInPaperSpace`) that
  // viewport's own UCS (`paperSpaceUcs`, else "World"); otherwise the named
  // current UCS (`replacementUcs`), else `modelUcs`.
  [[nodiscard]] Ucs currentUcs() const;

  // System variables by name. A process-wide name lives in the shared store;
  // LIMCHECK, CECOLOR, LUNITS and LUPREC in fields; dimension variables in
  // the current dimension style's overrides; MLEADERSCALE in the current
  // multileader style; every other name in this drawing's maps.
  [[nodiscard]] bool hasVariable(std::string_view name) const;
  // 0 for an unknown name.
  [[nodiscard]] std::int32_t intVariable(std::string_view name) const;
  void setIntVariable(std::string_view name, std::int32_t value);
  // 0 for an unknown name.
  [[nodiscard]] double realVariable(std::string_view name) const;
  void setRealVariable(std::string_view name, double value);
  // Whether a real of that name is present, so that a writer can use its
  // own fallback where `realVariable` would give 0. Dimension variables and
  // MLEADERSCALE always are; LUNITS and LUPREC only in the real map.
  [[nodiscard]] bool hasRealVariable(std::string_view name) const;
  // Empty for an unknown name.
  [[nodiscard]] std::string stringVariable(std::string_view name) const;
  void setStringVariable(std::string_view name, std::string text);
  // Counts a modification when `changed` and the name is not view-only.
  void noteVariableChanged(std::string_view name, bool changed);
  // In the effective current dimension style; 0 without a current style.
  [[nodiscard]] double dimVariableValue(std::string_view name) const;
  // An override of the current dimension style; the stored style is kept.
  void setDimVariable(std::string_view name, double value);
  // Moves the process-wide defaults into the shared store, keeping values
  // it already holds.
  void adoptProcessDefaults();

  // Drawing-level settings for the file readers. Each counts a modification
  // only when the stored value changes (NaN always differs).
  void setTitle(std::string text);
  void setAuthor(std::string text);
  void setSubject(std::string text);
  void setKeywords(std::string text);
  void setBasePoint(math::Vector2 point);
  void setSnapBase(math::Vector2 point);
  void setLimitsLower(math::Vector2 point);
  void setLimitsUpper(math::Vector2 point);
  void setLimitCheck(bool on);
  // Same colour: same method and, for Aci, index, for Rgb, red, green and
  // blue; otherwise all five bytes are taken.
  void setCurrentColor(const Color& color);
  // Never counts.
  void setCurrentMaterial(std::string name);
  // Drops the replacement UCS; the model-space UCS takes the record.
  void setCurrentUcs(const Ucs& ucs);
  // Orthographic systems 1 to 6; other numbers are ignored.
  void setUcsOrthoOrigin(int orthographic, math::Vector3 origin);
  // Stores the byte as LUPREC, unclamped, counting a change.
  void setLinearPrecision(std::uint8_t precision);
  // A view read from a file's VIEW table; false for an empty name or a
  // window without size. Counts a modification when the view changes.
  bool putNamedView(const std::string& name, const io::dxf::ViewTableRecord& record);
  // Stores the view under its exact name; counts a modification unless a
  // view of that name holds exactly these values already.
  void setNamedView(const std::string& name, math::Vector2 centre, double zoom, const ViewOrientation& orientation,
                    double width, double height);
  // A copy of the view of exactly that name.
  [[nodiscard]] std::optional<SavedView> namedView(const std::string& name) const;
  // Drops the entity's pairing with its handle; an unpaired id changes nothing.
  void forgetHandle(std::uint64_t id);

  // The font of the text style of that name (any letter case); "txt.shx"
  // at width factor 1 for a style the drawing does not know.
  [[nodiscard]] TextFontSpec textFontSpec(std::string_view styleName) const;
  [[nodiscard]] static TextFontSpec unknownStyleFont();
  // Resolves every shape entity (model space, then layouts, then blocks)
  // against `shapeFiles`, searching `folders` first; the number of shape
  // entities left unresolved.
  int resolveShapes(const std::vector<std::filesystem::path>& folders);

  // Layer states. Each change counts a modification; adding a state that
  // exists changes nothing.
  [[nodiscard]] std::vector<std::string> layerStateNames() const;
  void addLayerState(const std::string& name);
  // Also drops the state's mask; false when there is no such state.
  bool removeLayerState(const std::string& name);
  // Makes the state and the layer's entry as needed; always counts.
  void setLayerStateLayer(const std::string& state, const std::string& layer, const LayerProperties& properties);
  // kAllLayerProperties for a state without a mask of its own.
  [[nodiscard]] std::int32_t layerStateMask(const std::string& name) const;
  void setLayerStateMask(const std::string& name, std::int32_t mask);

 private:
  void fillDefaultVariables();
  void setUnitsVariable(std::string_view name, std::int32_t value);

  std::vector<std::unique_ptr<Entity>> entities_;
  std::unordered_map<std::uint64_t, Entity*> entityById_;
  // The index each removed entity had, so that adding it again restores it.
  std::unordered_map<std::uint64_t, std::size_t> removedPositions_;
};

}  // namespace torv::engine
