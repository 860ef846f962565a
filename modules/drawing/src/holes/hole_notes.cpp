/*
 * Keeps hole notes: multileaders on drawing sheets that carry an app record of kind "holenote".
 * The record holds an id, the view name, a JSON spec (the anchored curve, the note place and the
 * Hole feature), the text and a detached flag. addHoleNote anchors a new note to a round curve of
 * a Hole feature, counts that feature's holes in the view for the callout, and adds the leader to
 * the view's sheet. After a view changes, redrawHoleAnnotations re-resolves each anchor and either
 * moves the leader or marks the note detached, and refreshHoleTexts rewrites the callouts from the
 * design. Each of these then updates the hole tables and writes its changes back to the records.
 */
#include "torv/drawing/hole_notes.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "torv/core/error.hpp"
#include "torv/drawing/drawing_file.hpp"
#include "torv/drawing/hole_tables.hpp"
#include "torv/drawing/record_ids.hpp"
#include "torv/engine/curve_entities.hpp"
#include "torv/engine/drawing.hpp"
#include "torv/engine/layout.hpp"
#include "torv/engine/mleader.hpp"

namespace torv::kest::drawing {
namespace {

using math::Vector2;
using NoteJson = nlohmann::ordered_json;

constexpr const char* kNoteLayer = "KD_Annotation";

core::Error refusedNote(std::string message) { return core::refused(std::move(message)); }

// Every multileader whose record reads as a hole note, sheets in layout order.
template <class Visit>
void forEachHoleNote(engine::Drawing& drawing, Visit&& visit) {
  // Visitors receive a copy of the note; a change reaches the file only when the visitor writes it
  // back with writeHoleNote.
  for (const std::string& name : drawing.layouts.namesInTabOrder()) {
    engine::Layout* layout = drawing.layouts.findByName(name);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      if (entity->type() != engine::EntityType::MLeader) continue;
      const auto record = detail::appRecordOf(*entity);
      // Multileaders with no record, or with a record that is not a well-formed hole note, are
      // skipped.
      auto note = record ? readHoleNote(*record) : std::nullopt;
      if (note) visit(static_cast<engine::MLeaderEntity&>(*entity), std::move(*note));
    }
  }
}

// A JSON array of exactly two numbers; (0, 0) otherwise.
Vector2 pointOfNote(const NoteJson& object, const char* key) {
  if (!object.contains(key)) return {};
  auto point = pointFromJson(object[key]);
  return point.value_or(Vector2{});
}

std::optional<std::string> textMember(const NoteJson& object, const char* key) {
  // A missing member reads as an empty string, but a member of another type makes the whole note
  // unreadable.
  if (!object.contains(key)) return std::string();
  if (!object[key].is_string()) return std::nullopt;
  return object[key].get<std::string>();
}

// Maps view coordinates to the sheet: with the view at (100, 50) and scale 0.5, the point (20, 10)
// lands at (110, 55).
Vector2 onSheetNote(const PlacedView& view, Vector2 p) { return view.position + p * view.definition.scale; }

HoleLookup lookupOfFeature(const model::Design& design, std::uint64_t feature) {
  // The lambda holds design by reference, so the lookup must not outlive it. It answers only for
  // keys whose Hole feature is this one.
  return [&design, feature](const std::string& key) -> std::optional<std::uint64_t> {
    const auto found = holeFeatureOf(design, key);
    return found && *found == feature ? found : std::nullopt;
  };
}

}  // namespace

core::Result<bool> nextRecordId(const engine::Drawing& drawing, const std::string& kind, int& running) {
  std::optional<int> greatest;
  for (const std::string& name : drawing.layouts.namesInTabOrder()) {
    const engine::Layout* layout = drawing.layouts.findByName(name);
    if (layout == nullptr) continue;
    for (const auto& entity : layout->entities()) {
      const auto record = detail::appRecordOf(*entity);
      if (!record || record->kind != kind) continue;
      // A missing or negative id counts as 0.
      const int id = std::max(detail::recordId(*record).value_or(0), 0);
      greatest = std::max(greatest.value_or(id), id);
    }
  }
  // With no record of this kind on any sheet, running keeps its starting value.
  if (!greatest) return true;
  std::string what = kind == "holenote" ? "hole note" : (kind == "holetable" ? "hole table" : kind);
  auto next = detail::nextRecordId(greatest, what);
  if (core::isError(next)) return core::errorOf(next);
  // The caller's value is kept when it is already higher than the next id found here.
  running = std::max(running, core::valueOf(next));
  return true;
}

std::string holeNoteSpec(const HoleNote& note) {
  // ordered_json keeps members in insertion order, so the spec is always written as hole, place,
  // feature.
  NoteJson hole = NoteJson::object();
  hole["view"] = note.hole.view;
  hole["curve"] = note.hole.curve;
  hole["at"] = pointToJson(note.hole.at);
  NoteJson spec = NoteJson::object();
  spec["hole"] = std::move(hole);
  spec["place"] = pointToJson(note.place);
  spec["feature"] = note.feature;
  return spec.dump();
}

void writeHoleNote(engine::Drawing& drawing, engine::Entity& entity, const HoleNote& note) {
  detail::AppRecord record;
  record.kind = "holenote";
  record.fields["id"] = static_cast<double>(note.id);
  record.fields["view"] = note.hole.view;
  record.fields["spec"] = holeNoteSpec(note);
  record.fields["text"] = note.text;
  // Written only when set; an absent field reads back as not detached.
  if (note.detached) record.fields["detached"] = 1.0;
  detail::writeAppRecord(drawing, entity, record);
}

std::optional<HoleNote> readHoleNote(const detail::AppRecord& record) {
  if (record.kind != "holenote") return std::nullopt;
  // A missing spec is parsed as an empty string, which with exceptions off is discarded, so the
  // note is refused below.
  const NoteJson spec = NoteJson::parse(record.text("spec").value_or(std::string()), nullptr, false);
  if (!spec.is_object() || !spec.contains("hole") || !spec["hole"].is_object()) return std::nullopt;
  const NoteJson& hole = spec["hole"];
  HoleNote note;
  note.id = detail::recordId(record).value_or(0);
  auto view = textMember(hole, "view");
  auto curve = textMember(hole, "curve");
  if (!view || !curve) return std::nullopt;
  // The anchor's role is always curve; a missing "at" reads as (0, 0).
  note.hole = Anchor{std::move(*view), std::move(*curve), Anchor::Role::curve, pointOfNote(hole, "at")};
  note.place = pointOfNote(spec, "place");
  if (spec.contains("feature")) {
    // A feature that is present but not an unsigned integer rejects the note; an absent one leaves
    // the default.
    if (!spec["feature"].is_number_unsigned()) return std::nullopt;
    note.feature = spec["feature"].get<std::uint64_t>();
  }
  note.text = record.text("text").value_or(std::string());
  const auto detached = record.number("detached");
  note.detached = detached && *detached != 0;
  return note;
}

std::vector<Vector2> noteLeader(const detail::ViewCurvesByName& curves, const detail::Resolved& resolved,
                                Vector2 place) {
  const PlacedView& view = curves.view;
  const double scale = view.definition.scale;
  // A curve with no centre starts the leader at the resolved point, and with radius 0 no rim
  // offset is added.
  const Vector2 c = detail::centreOf(*resolved.curve).value_or(resolved.point);
  const Vector2 e = onSheetNote(view, c);
  const Vector2 a = onSheetNote(view, place);
  // The 1e-12 floor avoids dividing by zero when the content sits exactly on the centre; u is then
  // zero and the leader starts at the centre.
  const Vector2 u = (a - e) / std::max((a - e).length(), 1e-12);
  const double radius = detail::radiusOf(*resolved.curve).value_or(0);
  // The leader starts on the rim, on the side facing the content. With the view at the origin,
  // scale 2, centre (0, 0), radius 5 and place (10, 0), the leader runs from (10, 0) to (20, 0).
  return {e + u * (scale * radius), a};
}

std::vector<ViewHole> holesOf(const detail::ViewCurvesByName& curves, const HoleLookup& lookup) {
  std::vector<ViewHole> holes;
  for (const auto& [key, curve] : curves.curves) {
    // Only full circles count as holes; arcs can take a note but are not counted.
    if (curve->type() != engine::EntityType::Circle) continue;
    const auto feature = lookup(key);
    if (!feature) continue;
    const auto& circle = static_cast<const engine::CircleEntity&>(*curve);
    ViewHole hole{*feature, curve, key, circle.center, circle.radius};
    // Circles of one feature whose centres lie within 1e-6 of each other are one hole, such as a
    // counterbore rim around its drill circle, and the smallest radius is kept.
    auto same = std::find_if(holes.begin(), holes.end(), [&](const ViewHole& h) {
      return h.feature == hole.feature && math::distance(h.centre, hole.centre) <= 1e-6;
    });
    if (same == holes.end()) {
      holes.push_back(std::move(hole));
    } else if (hole.radius < same->radius) {
      *same = std::move(hole);
    }
  }
  return holes;
}

core::Result<int> addHoleNote(DrawingFile& file, const model::Design& design, const std::string& view, Vector2 at,
                              Vector2 place) {
  // The point must lie within 3.0 of a curve of the view for an anchor to be found.
  auto anchor = anchorNear(file, view, at, Anchor::Role::curve, 3.0);
  if (core::isError(anchor)) return core::errorOf(anchor);
  const auto curves = detail::viewCurves(file, view);
  const auto resolved = curves ? detail::resolve(*curves, core::valueOf(anchor)) : std::nullopt;
  // If the view's curves cannot be found or the anchor cannot be resolved, the curve is treated as
  // a line and refused below.
  const auto kind = resolved ? resolved->curve->type() : engine::EntityType::Line;
  if (kind != engine::EntityType::Circle && kind != engine::EntityType::Arc) {
    return refusedNote("there is no hole's rim there: a note goes on a round curve");
  }
  const auto hole = holeFeatureOf(design, core::valueOf(anchor).curve);
  if (!hole) return refusedNote("the curve there was not made by a Hole feature");
  // The number of this feature's holes in the view gives the "NX" prefix of the callout.
  const auto holes = holesOf(*curves, lookupOfFeature(design, *hole));
  engine::Drawing& drawing = file.drawing();
  int id = 1;
  // Ids start at 1 and are raised past every existing hole note id.
  if (auto next = nextRecordId(drawing, "holenote", id); core::isError(next)) return core::errorOf(next);

  HoleNote note;
  note.id = id;
  note.hole = core::valueOf(anchor);
  note.hole.at = resolved->point;
  // The place is stored in view coordinates, the inverse of onSheetNote, so the note follows the
  // view when it moves or is rescaled.
  note.place = (place - curves->view.position) / curves->view.definition.scale;
  note.feature = *hole;
  // A callout that cannot be built leaves the note with empty text instead of refusing it.
  note.text = calloutText(design, *hole, static_cast<int>(holes.size())).value_or(std::string());

  auto entity = std::make_unique<engine::MLeaderEntity>(noteLeader(*curves, *resolved, note.place), note.text);
  entity->contentPosX = place.x;
  entity->contentPosY = place.y;
  // ASME notes use a text height of 3.0; other standards use 3.5.
  entity->textHeight = file.standard() == Standard::asme ? 3.0 : 3.5;
  entity->arrowSize = 3.0;
  entity->setLayer(kNoteLayer);
  entity->handle = drawing.nextHandle();
  writeHoleNote(drawing, *entity, note);
  engine::Layout* layout = drawing.layouts.findByName(curves->view.sheet);
  if (layout == nullptr) return refusedNote("the drawing has no sheet " + core::quoted(curves->view.sheet));
  // The entity is added only when the view's sheet exists.
  layout->add(std::move(entity));
  return id;
}

std::vector<HoleNote> holeNotesOf(const DrawingFile& file) {
  std::vector<HoleNote> notes;
  // Only read: the walk is shared with the operations that change notes.
  forEachHoleNote(const_cast<engine::Drawing&>(file.drawing()),
                  [&](engine::MLeaderEntity&, HoleNote note) { notes.push_back(std::move(note)); });
  // The sort is stable, so notes that share an id keep their sheet order.
  std::stable_sort(notes.begin(), notes.end(), [](const HoleNote& a, const HoleNote& b) { return a.id < b.id; });
  return notes;
}

void redrawHoleAnnotations(DrawingFile& file, const std::string& view) {
  engine::Drawing& drawing = file.drawing();
  const auto curves = detail::viewCurves(file, view);
  forEachHoleNote(drawing, [&](engine::MLeaderEntity& entity, HoleNote note) {
    // Notes on other views are left as they are.
    if (note.hole.view != view) return;
    // When the view's curves cannot be found, every note of this view becomes detached.
    const auto resolved = curves ? detail::resolve(*curves, note.hole) : std::nullopt;
    if (resolved) {
      note.hole.at = resolved->point;
      // A note that resolves again is reattached, and its colour goes back to the layer's.
      note.detached = false;
      entity.setLeaderLines({noteLeader(*curves, *resolved, note.place)});
      // The content is placed from the stored view-coordinate place, so it moves with the view.
      const Vector2 content = onSheetNote(curves->view, note.place);
      entity.contentPosX = content.x;
      entity.contentPosY = content.y;
      entity.color = engine::Color::byLayer();
    } else {
      note.detached = true;
      // Colour index 6 marks the note as detached, while the record keeps its last anchor point
      // and place.
      entity.color = engine::Color::fromIndex(6);
    }
    // Both branches write the record back, so the detached flag and the anchor point persist.
    writeHoleNote(drawing, entity, note);
  });
  // The view's hole tables are redrawn after its notes.
  redrawHoleTables(file, view);
}

void refreshHoleTexts(DrawingFile& file, const model::Design& design, const std::string& view) {
  const auto curves = detail::viewCurves(file, view);
  if (!curves) return;
  engine::Drawing& drawing = file.drawing();
  forEachHoleNote(drawing, [&](engine::MLeaderEntity& entity, HoleNote note) {
    // Detached notes keep their old text until a redraw reattaches them.
    if (note.hole.view != view || note.detached) return;
    const auto holes = holesOf(*curves, lookupOfFeature(design, note.feature));
    auto text = calloutText(design, note.feature, static_cast<int>(holes.size()));
    // If the callout cannot be built, the note keeps its present text.
    if (!text) return;
    note.text = *text;
    entity.setText(std::move(*text));
    writeHoleNote(drawing, entity, note);
  });
  // Table sizes are refreshed after the note texts.
  refreshHoleTableSizes(file, design, view);
}

}  // namespace torv::kest::drawing
