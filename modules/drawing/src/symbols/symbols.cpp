// Placing, listing and removing drawing symbols.

#include "torv/drawing/symbols.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "../titleblock/title_block_layout.hpp"
#include "../sheet_records.hpp"
#include "torv/core/error.hpp"
#include "torv/drawing/app_record.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/record_ids.hpp"
#include "torv/drawing/sheet.hpp"
#include "torv/drawing/view_anchors.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/mleader.hpp"
#include "torv/engine/polyline.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/text_entities.hpp"
#include "torv/engine/tolerance.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;
using Entities = std::vector<std::unique_ptr<engine::Entity>>;
using EntityPlaces = std::vector<std::pair<engine::Layout*, std::uint64_t>>;

// The record kind that marks an entity as part of a symbol.
constexpr const char* kSymbolKind = "symbol";
constexpr double kArrowLength = 2.5;
// Sizes below are in sheet millimetres.
constexpr double kArrowHalfWidth = 0.9;
constexpr double kDatumFootHalfWidth = 1.5;
constexpr double kNoteArrowSize = 3.0;

// The layout of exactly that name: the table's lookup ignores letter case.
engine::Layout* sheetNamed(engine::Drawing& drawing, const std::string& name) {
  engine::Layout* layout = drawing.layouts.findByName(name);
  // A case-insensitive hit with a different spelling counts as no sheet.
  return layout != nullptr && layout->name == name ? layout : nullptr;
}

// The same exact-name check, for a read-only drawing.
bool hasSheetNamed(const engine::Drawing& drawing, const std::string& name) {
  const engine::Layout* layout = drawing.layouts.findByName(name);
  return layout != nullptr && layout->name == name;
}

// The index in characteristicNames: "position" gives 0, "flatness" 7.
std::optional<std::uint8_t> characteristicCode(const std::string& name) {
  const auto& names = characteristicNames();
  const auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) return std::nullopt;
  return static_cast<std::uint8_t>(it - names.begin());
}

// Adds a line from s that stops at the arrow's base plus a filled triangle (fourth point repeated)
// at e. For s (0,0) and e (10,0): a line to (7.5,0) and a triangle (10,0), (7.5,0.9), (7.5,-0.9).
// A zero-length leader adds nothing.
void arrowLeader(Entities& out, Vector2 s, Vector2 e) {
  const double length = (e - s).length();
  if (length < 1e-9) return;
  const Vector2 u = (e - s) / length;
  const Vector2 n{-u.y, u.x};
  const Vector2 base = e - u * kArrowLength;
  out.push_back(std::make_unique<engine::LineEntity>(s, base));
  out.push_back(std::make_unique<engine::Solid2DEntity>(e, base + n * kArrowHalfWidth, base - n * kArrowHalfWidth,
                                                        base - n * kArrowHalfWidth));
}

void addNote(Entities& out, const SymbolSpec& description, Vector2 a, Vector2 p, bool anchored, double h) {
  // Anchored notes become a multileader from anchor a to p with its text at p; others are plain
  // multi-line text at p.
  if (anchored) {
    auto leader = std::make_unique<engine::MLeaderEntity>(std::vector<Vector2>{a, p}, description.text);
    leader->contentType = engine::MLeaderEntity::kMTextContent;
    leader->contentPosX = p.x;
    leader->contentPosY = p.y;
    leader->textHeight = h;
    leader->arrowSize = kNoteArrowSize;
    out.push_back(std::move(leader));
    return;
  }
  out.push_back(std::make_unique<engine::MTextEntity>(p, 100.0, h, description.text));
}

void addFrame(Entities& out, const SymbolSpec& description, Vector2 a, Vector2 p, bool anchored, double h) {
  auto frame = std::make_unique<engine::ToleranceEntity>(p);
  engine::ToleranceRow& row = frame->rows.front();
  // An unknown characteristic falls back to code 0.
  row.symbol = characteristicCode(description.characteristic).value_or(0);
  // "%%c" is the drawing text code for the diameter sign.
  row.toleranceValue = description.diameter ? "%%c" + description.tolerance : description.tolerance;
  // M becomes 1, L becomes 2, and anything else 0.
  row.toleranceMC = description.modifier == "M" ? 1 : (description.modifier == "L" ? 2 : 0);
  // Missing datums are left blank.
  const auto datum = [&](std::size_t k) { return k < description.datums.size() ? description.datums[k] : std::string(); };
  row.datum1 = datum(0);
  row.datum2 = datum(1);
  row.datum3 = datum(2);
  frame->textHeight = h;
  out.push_back(std::move(frame));
  // From the lower left corner of the frame's one row.
  if (anchored) arrowLeader(out, {p.x, p.y - h}, a);
}

// A square of half-side 1.1h around p with the letter at p; at h = 3.5 the half-side is 3.85.
// anchored is not used: a leader is added whenever a and p differ.
void addDatum(Entities& out, const SymbolSpec& description, Vector2 a, Vector2 p, double h) {
  const double s = 1.1 * h;
  out.push_back(polylineOf({p + Vector2{-s, -s}, p + Vector2{s, -s}, p + Vector2{s, s}, p + Vector2{-s, s}}, true));
  auto letter = std::make_unique<engine::TextEntity>(p, h, 0.0, description.text);
  letter->hAlign = 1;
  letter->vAlign = 2;
  out.push_back(std::move(letter));
  const double length = (a - p).length();
  // A datum placed on its own anchor point gets no leader.
  if (length <= 1e-9) return;
  const Vector2 u = (a - p) / length;
  const Vector2 n{-u.y, u.x};
  // The line leaves the box where its circumscribed circle is.
  out.push_back(std::make_unique<engine::LineEntity>(p + u * (s * std::sqrt(2.0)), a - u * kArrowLength));
  const Vector2 apex = a - u * kArrowLength;
  // The triangle's base, 3 wide, lies across the feature at a, with its apex 2.5 back toward the
  // box.
  out.push_back(std::make_unique<engine::Solid2DEntity>(a + n * kDatumFootHalfWidth, a - n * kDatumFootHalfWidth,
                                                        apex, apex));
}

// The check mark's vertex is at p. With t = tan 60°, the short leg rises to (-j/t, j) and the long
// leg to t0 (2j/t, 2j), so both legs are at 60°. Removal "required" closes the short leg with a
// bar, "prohibited" adds a circle, and "any" adds nothing.
void addSurfaceTexture(Entities& out, const SymbolSpec& description, Vector2 a, Vector2 p, bool anchored, double h) {
  const double j = 1.4 * h;
  const double t = std::tan(std::numbers::pi / 3);
  const Vector2 t0 = p + Vector2{2 * j / t, 2 * j};
  out.push_back(std::make_unique<engine::LineEntity>(p + Vector2{-j / t, j}, p));
  out.push_back(std::make_unique<engine::LineEntity>(p, t0));
  if (description.removal == "required") {
    out.push_back(std::make_unique<engine::LineEntity>(p + Vector2{-j / t, j}, p + Vector2{j / t, j}));
  } else if (description.removal == "prohibited") {
    out.push_back(std::make_unique<engine::CircleEntity>(p + Vector2{0, 0.6 * j}, 0.45 * j));
  }
  // 0.9h per character plus 3, at least 10: h 3.5 and six characters give 21.9.
  const double bar = std::max(0.9 * h * static_cast<double>(description.text.size()) + 3, 10.0);
  out.push_back(std::make_unique<engine::LineEntity>(t0, t0 + Vector2{bar, 0}));
  if (!description.text.empty()) out.push_back(std::make_unique<engine::TextEntity>(t0 + Vector2{1, 1}, h, 0.0, description.text));
  // The leader runs from the mark's vertex to the anchor.
  if (anchored && (a - p).length() > 1e-6) arrowLeader(out, p, a);
}

Entities buildSymbolEntities(const SymbolSpec& description, Vector2 a, Vector2 p, bool anchored, double h) {
  Entities out;
  switch (description.kind) {
    case SymbolKind::tolerance: addFrame(out, description, a, p, anchored, h); break;
    case SymbolKind::datum: addDatum(out, description, a, p, h); break;
    case SymbolKind::surfaceTexture: addSurfaceTexture(out, description, a, p, anchored, h); break;
    default: addNote(out, description, a, p, anchored, h); break;
  }
  return out;
}

// Every entity of a symbol carries the same id, view and spec JSON; detached is written only when
// set.
void writeSymbolRecord(engine::Drawing& drawing, engine::Entity& entity, int id, const SymbolSpec& description,
                       bool detached) {
  detail::AppRecord record{kSymbolKind, 1, {}};
  record.fields["id"] = static_cast<double>(id);
  record.fields["view"] = description.anchor ? description.anchor->view : std::string();
  record.fields["spec"] = symbolSpecToJson(description);
  if (detached) record.fields["detached"] = 1.0;
  detail::writeAppRecord(drawing, entity, record);
}

// Every symbol's entities by id, in one walk of the layouts; a record
// without a readable id counts as -1.
std::map<int, EntityPlaces> allSymbolEntities(engine::Drawing& drawing) {
  std::map<int, EntityPlaces> found;
  for (const std::string& sheet : sheetNames(drawing.layouts)) {
    engine::Layout* layout = drawing.layouts.findByName(sheet);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (!record || record->kind != kSymbolKind) continue;
      // Unreadable ids collect under -1.
      found[detail::recordId(*record).value_or(-1)].emplace_back(layout, entity->id);
    }
  }
  return found;
}

EntityPlaces symbolEntities(engine::Drawing& drawing, int id) {
  auto all = allSymbolEntities(drawing);
  const auto it = all.find(id);
  // The whole drawing is walked even for one id.
  return it == all.end() ? EntityPlaces{} : std::move(it->second);
}

void eraseAll(const EntityPlaces& places) {
  std::map<engine::Layout*, std::unordered_set<std::uint64_t>> byLayout;
  // Ids are grouped per layout so that each layout's destroy runs once.
  for (const auto& [layout, id] : places) byLayout[layout].insert(id);
  for (auto& [layout, ids] : byLayout) layout->destroy(ids);
}

// What one pass of placements shares: each view's curves looked up once.
struct SymbolPass {
  DrawingFile& file;
  // Each symbol's entities as found when the pass began; placeIn drops an id's entry once those
  // entities are erased.
  std::map<int, EntityPlaces> present;
  // Misses are cached too, so a missing view is looked up once per pass.
  std::map<std::string, std::optional<detail::ViewCurvesByName>> views;

  explicit SymbolPass(DrawingFile& f) : file(f), present(allSymbolEntities(f.drawing())) {}

  const std::optional<detail::ViewCurvesByName>& curvesOf(const std::string& view) {
    auto it = views.find(view);
    if (it == views.end()) it = views.emplace(view, detail::viewCurves(file, view)).first;
    return it->second;
  }
};

// Keeps the symbol's existing geometry, recolours it with index colour 6 and rewrites its records
// marked detached. Entities no longer found are skipped.
void detach(engine::Drawing& drawing, const EntityPlaces& places, int id, const SymbolSpec& description) {
  for (const auto& [layout, entityId] : places) {
    engine::Entity* entity = layout->entityById(entityId);
    if (entity == nullptr) continue;
    entity->color = engine::Color::fromIndex(6);
    writeSymbolRecord(drawing, *entity, id, description, true);
  }
}

// Writes the resolved anchor point into description, so the records store where the symbol was
// last placed.
bool placeIn(SymbolPass& pass, int id, SymbolSpec& description) {
  engine::Drawing& drawing = pass.file.drawing();
  makeAnnotationLayer(drawing);
  // Text height: 3.0 for ASME, 3.5 for ISO.
  const double h = pass.file.standard() == Standard::asme ? 3.0 : 3.5;
  // operator[] adds an empty entry for an id with no entities yet.
  const EntityPlaces& present = pass.present[id];
  Vector2 a = description.place;
  Vector2 p = description.place;
  engine::Layout* layout = nullptr;
  if (description.anchor) {
    const auto& curves = pass.curvesOf(description.anchor->view);
    const auto resolved = curves ? detail::resolve(*curves, *description.anchor) : std::nullopt;
    if (!resolved) {
      detach(drawing, present, id, description);
      return false;
    }
    description.anchor->at = resolved->point;
    // place is an offset from the anchor. With the view at (100,50), scale 0.5, point (20,10) and
    // place (15,15): a is (110,55) and p is (125,70).
    a = curves->view.position + resolved->point * curves->view.definition.scale;
    p = a + description.place;
    layout = sheetNamed(drawing, curves->view.sheet);
  } else {
    layout = sheetNamed(drawing, description.sheet);
  }
  // With no sheet found, the old entities stay as they were, not detached.
  if (layout == nullptr) return false;
  // The old entities go before the new ones are added, so the id never has two sets.
  eraseAll(present);
  pass.present.erase(id);
  for (auto& entity : buildSymbolEntities(description, a, p, description.anchor.has_value(), h)) {
    entity->setLayer(kAnnotationLayer);
    // Each new entity gets its own handle from the drawing.
    entity->handle = drawing.nextHandle();
    writeSymbolRecord(drawing, *entity, id, description, false);
    layout->add(std::move(entity));
  }
  return true;
}

// The first refusal of the description's own settings, if any.
std::optional<std::string> settingsProblem(const SymbolSpec& description) {
  // Only the first problem found is reported.
  switch (description.kind) {
    case SymbolKind::tolerance:
      if (!characteristicCode(description.characteristic)) {
        return core::quoted(description.characteristic) + " is not a geometric characteristic (position, flatness, ...)";
      }
      if (description.tolerance.empty()) return "a tolerance frame needs its tolerance";
      if (description.datums.size() > 3) return "a tolerance frame has three datums at most";
      if (!description.modifier.empty() && description.modifier != "M" && description.modifier != "L") {
        return "a tolerance's material condition is M or L";
      }
      break;
    case SymbolKind::datum:
      if (description.text.empty()) return "a datum needs its letter";
      if (!description.anchor) return "a datum stands on a feature: give the curve it is on";
      break;
    case SymbolKind::surfaceTexture:
      if (description.removal != "any" && description.removal != "required" && description.removal != "prohibited") {
        return "a surface's material removal is any, required or prohibited";
      }
      break;
    default:
      if (description.text.empty()) return "a note needs its text";
      break;
  }
  return std::nullopt;
}

// Checks that the sheet, or the view and the curve, exist before anything is changed.
std::optional<std::string> placeProblem(const DrawingFile& file, const SymbolSpec& description) {
  if (!description.anchor) {
    if (!hasSheetNamed(file.drawing(), description.sheet)) return "the drawing has no sheet " + core::quoted(description.sheet);
    return std::nullopt;
  }
  const auto curves = detail::viewCurves(file, description.anchor->view);
  if (!curves) return "the drawing has no view " + core::quoted(description.anchor->view);
  if (!detail::resolve(*curves, *description.anchor)) return "the view " + core::quoted(description.anchor->view) + " has no such curve";
  return std::nullopt;
}

}  // namespace

core::Result<int> addSymbol(DrawingFile& file, SymbolSpec description) {
  if (auto problem = settingsProblem(description)) return core::refused(*problem);
  if (auto problem = placeProblem(file, description)) return core::refused(*problem);
  const auto symbols = symbolsOf(file);
  // The new id is derived from the highest listed symbol id, or from none when no symbol is
  // listed.
  auto id = detail::nextRecordId(symbols.empty() ? std::nullopt : std::optional<int>(symbols.back().id), "symbol");
  if (core::isError(id)) return core::errorOf(id);
  // The pass is built only after every check has passed.
  SymbolPass pass(file);
  if (!placeIn(pass, core::valueOf(id), description)) return core::refused("the symbol could not be placed");
  return core::valueOf(id);
}

core::Result<bool> removeSymbol(DrawingFile& file, int id) {
  // Every entity of the symbol is removed, on whatever sheets it lies.
  const EntityPlaces places = symbolEntities(file.drawing(), id);
  if (places.empty()) return core::refused("the drawing has no symbol " + std::to_string(id));
  eraseAll(places);
  return true;
}

std::vector<PlacedSymbol> symbolsOf(const DrawingFile& file) {
  // The map keeps the result sorted by id, which addSymbol relies on when it takes the last one.
  std::map<int, PlacedSymbol> byId;
  const engine::Drawing& drawing = file.drawing();
  (void)detail::anySheetRecord(drawing, [&](const engine::Entity&, const detail::AppRecord& record) {
    if (record.kind != kSymbolKind) return false;
    // Here an unreadable id counts as 0.
    const int id = detail::recordId(record).value_or(0);
    // The first readable entity of an id supplies its description.
    if (byId.contains(id)) return false;
    try {
      auto description = symbolSpecFromJson(record.text("spec").value_or(""));
      if (!description) return false;
      const auto detached = record.number("detached");
      byId.emplace(id, PlacedSymbol{id, std::move(*description), detached && *detached != 0});
    } catch (const nlohmann::json::exception&) {
      // Unreadable: its id stays open for a later entity of the symbol.
    }
    // Always false, so every sheet is visited.
    return false;
  });
  std::vector<PlacedSymbol> symbols;
  symbols.reserve(byId.size());
  for (auto& [id, symbol] : byId) symbols.push_back(std::move(symbol));
  return symbols;
}

// Re-places every symbol anchored to the view and returns how many could not be placed, whether
// detached or without a sheet. The pass is created only when the first matching symbol is found.
// Symbols are listed before any change, so re-placing does not disturb the loop.
int refreshSymbols(DrawingFile& file, const std::string& view) {
  int lost = 0;
  std::optional<SymbolPass> pass;
  for (PlacedSymbol& symbol : symbolsOf(file)) {
    if (!symbol.description.anchor || symbol.description.anchor->view != view) continue;
    if (!pass) pass.emplace(file);
    if (!placeIn(*pass, symbol.id, symbol.description)) ++lost;
  }
  return lost;
}

}  // namespace torv::kest::drawing
