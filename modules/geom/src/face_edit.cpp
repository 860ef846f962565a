/*
 * Edits chosen faces of a solid and returns the new solid with a history of where each face, edge
 * and vertex came from. Move, rotate, offset and replace give the chosen faces new surfaces.
 * retrimFaces then refits the neighbouring geometry to meet them through a BRepTools_Modifier,
 * whose shape map supplies the history. Delete uses the kernel's defeaturing and draft uses its
 * draft-angle builder, both with history from historyFromBuilder. Every edit checks the face list
 * first and rejects results that are invalid or enclose no volume. Retrim and draft work on a
 * numbered copy, and carry tags over by position only when the face count is unchanged.
 */
#include "torv/geom/face_edit.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Standard_NoSuchObject.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "body_edit_internal.hpp"
#include "face_retrim.hpp"
#include "numbered_copy.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "surface_history.hpp"
#include "torv/geom/subshape.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kMove = "face move";
constexpr const char* kRotate = "face rotate";
constexpr const char* kOffset = "face offset";
constexpr const char* kReplace = "face replace";
constexpr const char* kDelete = "face delete";
constexpr const char* kDraft = "draft";
constexpr const char* kCannotMeet = "the faces round it cannot be made to meet it";
constexpr const char* kSolidsOnly = "only a solid's faces can be edited";

// Lengths below this are no direction at all.
constexpr double kNoLength = 1e-12;
// A solid enclosing less than this (mm³), or a negative amount, is no solid.
constexpr double kEditedLeastVolume = 1e-12;
constexpr double kSameParameterTolerance = 1e-7;
// The pull must leave the neutral plane by more than this cosine.
constexpr double kLeastPullAcrossPlane = 1e-6;
// Just under a right angle: a steeper draft would lay the face flat.
constexpr double kSteepestDraft = 1.5707963257948965;

// The refusal text when the face list does not name faces of a solid, or
// nothing when it does.
std::optional<std::string> faceListFault(const Body& body, const std::vector<int>& faces,
                                         const TopTools_IndexedMapOfShape& map) {
  // The checks run in order, so a non-solid is reported before an empty or out-of-range list.
  // Indices count from 0 against the map's 1-based count, so valid ones run from 0 to Extent() −
  // 1.
  if (body.kind() != Body::Kind::solid) return kSolidsOnly;
  if (faces.empty()) return "no faces given";
  const auto missing = [&](int f) { return f < 0 || f >= map.Extent(); };
  if (std::any_of(faces.begin(), faces.end(), missing)) return "no such face";
  return std::nullopt;
}

core::Result<Body> validEditedSolid(const TopoDS_Shape& shape, const char* name) {
  // The analyzer runs with its geometric checks on. A null shape from the kernel is reported the
  // same way as an invalid one.
  if (shape.IsNull() || !BRepCheck_Analyzer(shape, true, false).IsValid()) return occt::kernelError(name, kCannotMeet);
  // The negated comparison makes a NaN volume fail too.
  if (!(occt::volumeOf(shape) > kEditedLeastVolume)) return occt::kernelError(name, kCannotMeet);
  return Body(shape);
}

// Tags follow positions, which is sound only while the faces match one to one.
Body copyTagsByPosition(const Body& input, const Body& result) {
  // With a different face count the result is returned as it came, since position no longer
  // identifies a face.
  if (input.faceCount() != result.faceCount()) return result;
  return result.withFaceTags(input.faceTags()).withEdgeTags(input.edgeTags()).withMarkers(input.markers());
}

core::Result<TracedBody> tracedResult(core::Result<Body> result, History history) {
  if (core::isError(result)) return core::errorOf(result);
  return TracedBody{std::move(core::valueOf(result)), std::move(history)};
}

// ---- the retrim edits

using Entries = std::vector<std::vector<History::Origin>>;

// ModifiedShape throws Standard_NoSuchObject for a shape the modifier never recorded; such a shape
// is treated as its own image.
TopoDS_Shape imageOf(const BRepTools_Modifier& modifier, const TopoDS_Shape& s) {
  try {
    return modifier.ModifiedShape(s);
  } catch (const Standard_NoSuchObject&) {
    return s;
  }
}

// One kind of a retrim's history: each input sub-shape is its own image's
// only origin, the same when the modifier left it untouched.
void historyFromModifier(const BRepTools_Modifier& modifier, const TopTools_IndexedMapOfShape& input,
                         const TopTools_IndexedMapOfShape& result, Entries& origins, std::int32_t kind,
                         std::vector<std::int32_t>* deleted) {
  // Sized to the result, so the result sub-shape at map index p owns slot p − 1. Input i is
  // recorded as origin i − 1 of input 0: Same when the image is that very sub-shape, Modified
  // otherwise. An input whose image is not in the result goes to `deleted` when a list is given.
  origins.resize(result.Extent());
  for (int i = 1; i <= input.Extent(); ++i) {
    const TopoDS_Shape& s = input(i);
    const TopoDS_Shape image = imageOf(modifier, s);
    if (const int p = result.FindIndex(image); p > 0) {
      const auto relation = image.IsSame(s) ? History::Relation::Same : History::Relation::Modified;
      origins[p - 1].push_back({0, i - 1, relation, kind});
    } else if (deleted != nullptr) {
      deleted->push_back(i - 1);
    }
  }
}

History retrimHistory(const BRepTools_Modifier& modifier, const TopoDS_Shape& input, const TopoDS_Shape& result) {
  History h;
  // There is one deleted list per kind because a retrim has exactly one input shape. Vertices are
  // tracked without a deleted list.
  h.deletedFaces.resize(1);
  h.deletedEdges.resize(1);
  historyFromModifier(modifier, occt::indexedFaces(input), occt::indexedFaces(result), h.faces, SubshapeRef::face,
                      &h.deletedFaces[0]);
  historyFromModifier(modifier, occt::indexedEdges(input), occt::indexedEdges(result), h.edges, SubshapeRef::edge,
                      &h.deletedEdges[0]);
  historyFromModifier(modifier, occt::indexedVertices(input), occt::indexedVertices(result), h.vertices,
                      SubshapeRef::vertex, nullptr);
  return h;
}

core::Result<Body> retrim(const Body& body, FaceSurfaces surfaces, const std::optional<gp_Trsf>& motion,
                          const char* name, History* history) {
  if (body.kind() != Body::Kind::solid) return refused(kSolidsOnly);
  // The result keeps the sub-shapes the modifier leaves alone, and refitting
  // its parameters below would write into them.
  const Body work = occt::numberedCopy(body);
  BRepTools_Modifier modifier;
  // A false return from retrimFaces means the neighbouring faces could not be refitted to the new
  // surfaces.
  if (!retrimFaces(modifier, work.shape(), std::move(surfaces), motion)) return occt::kernelError(name, kCannotMeet);
  const TopoDS_Shape result = modifier.ModifiedShape(work.shape());
  if (result.IsNull()) return occt::kernelError(name, kCannotMeet);
  // Brings each edge's curves back into agreement on the refitted surfaces, forced and to 1e-7,
  // before the validity check judges the result.
  BRepLib::SameParameter(result, kSameParameterTolerance, true);
  core::Result<Body> made = validEditedSolid(result, name);
  if (core::isError(made)) return made;
  // History is taken against the copy, because the modifier's map is keyed by the copy's
  // sub-shapes. Tags, by contrast, come from the original body by position.
  if (history != nullptr) *history = retrimHistory(modifier, work.shape(), result);
  return copyTagsByPosition(body, core::valueOf(made));
}

core::Result<TracedBody> rigidEdit(const Body& body, const std::vector<int>& faces, const gp_Trsf& transform,
                                   const char* name) {
  const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
  if (const auto fault = faceListFault(body, faces, map)) return refused(*fault);
  FaceSurfaces surfaces;
  for (const int f : faces) {
    // Map keys count from 1, so face f sits at f + 1. A face listed twice just writes the same
    // entry again.
    const Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(map(f + 1)));
    surfaces[f + 1] = Handle(Geom_Surface)::DownCast(s->Transformed(transform));
  }
  History history;
  // The same transform goes to retrim as the motion; offset and replace pass none.
  core::Result<Body> r = retrim(body, std::move(surfaces), transform, name, &history);
  return tracedResult(std::move(r), std::move(history));
}

// The cylinder, sphere or torus radius `radius` grown by `d` along the
// surface normal, which points away from the axis on a direct frame.
double grownRadius(double radius, double d, const gp_Ax3& frame) { return frame.Direct() ? radius + d : radius - d; }

// The face's surface moved `distance` along the face's own normal; null when
// a round face would shrink to nothing (or a torus tube swallow its hole).
Handle(Geom_Surface) offsetFaceSurface(const TopoDS_Face& face, double distance) {
  const Handle(Geom_Surface) s = BRep_Tool::Surface(face);
  // A reversed face's normal is the surface normal flipped, so the distance flips with it and
  // follows the face's own normal.
  const double d = face.Orientation() == TopAbs_REVERSED ? -distance : distance;
  if (const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(s)) {
    const gp_Ax3 frame = plane->Position();
    // An indirect frame's surface normal is opposite its main direction, so the translation uses
    // the true normal.
    const gp_Vec n = frame.Direct() ? gp_Vec(frame.Direction()) : -gp_Vec(frame.Direction());
    return Handle(Geom_Surface)::DownCast(plane->Translated(d * n));
  }
  if (const Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(s)) {
    // Example: a bore on a direct cylinder of radius 5 is a reversed face. Offsetting it by 2
    // gives d = −2 and radius 3; offsetting by 6 gives radius −1 and a null surface.
    const double r = grownRadius(c->Radius(), d, c->Position());
    return r > 0 ? new Geom_CylindricalSurface(c->Position(), r) : Handle(Geom_Surface)();
  }
  if (const Handle(Geom_SphericalSurface) sphere = Handle(Geom_SphericalSurface)::DownCast(s)) {
    const double r = grownRadius(sphere->Radius(), d, sphere->Position());
    return r > 0 ? new Geom_SphericalSurface(sphere->Position(), r) : Handle(Geom_Surface)();
  }
  if (const Handle(Geom_ToroidalSurface) t = Handle(Geom_ToroidalSurface)::DownCast(s)) {
    const double r = grownRadius(t->MinorRadius(), d, t->Position());
    // The tube radius must stay above zero and below the major radius; !(r > 0) also catches NaN.
    if (!(r > 0) || !(r < t->MajorRadius())) return {};
    return new Geom_ToroidalSurface(t->Position(), t->MajorRadius(), r);
  }
  // Every other surface is wrapped in an offset surface at distance d.
  const Handle(Geom_OffsetSurface) offset = new Geom_OffsetSurface(s, d, false);
  // Where the offset of a cone (or other basis) is itself an analytic
  // surface, the retrim gets that: intersecting the offset form gives the
  // edges round it curves that are not closed, and no face then meets it.
  const Handle(Geom_Surface) analytic = offset->Surface();
  return analytic.IsNull() ? Handle(Geom_Surface)(offset) : analytic;
}

// ---- delete and draft

// A drafted face is the old face leaned, not new geometry, so the draft's
// generated faces are reported as modified; a record that then repeats one
// already there is dropped.
void generatedFacesAsModified(History& history) {
  for (auto& entry : history.faces) {
    Entries::value_type kept;
    for (History::Origin o : entry) {
      if (o.kind == SubshapeRef::face && o.relation == History::Relation::Generated) {
        o.relation = History::Relation::Modified;
      }
      // Equality compares whole Origin records, so after relabelling, a Generated record and a
      // Modified record from the same face become equal and merge into one.
      if (std::find(kept.begin(), kept.end(), o) == kept.end()) kept.push_back(o);
    }
    entry = std::move(kept);
  }
}

std::optional<std::string> draftInputFault(const math::Vector3& planePoint, const math::Vector3& planeNormal,
                                           const math::Vector3& pull, double angle) {
  if (!isFinite(planePoint) || !isFinite(planeNormal) || !isFinite(pull)) {
    return "the neutral plane and pull direction must be finite numbers";
  }
  if (pull.length() < kNoLength) return "the pull direction has no length";
  if (planeNormal.length() < kNoLength) return "the neutral plane has no normal";
  // Both vectors are made unit first, so only the angle between pull and normal matters, not their
  // lengths.
  const double across = math::dot(occt::unitOrZero(planeNormal), occt::unitOrZero(pull));
  if (std::abs(across) < kLeastPullAcrossPlane) return "the pull direction lies in the neutral plane";
  // Together with the next test, this admits angles from 1e-12 to just under a right angle in
  // size, of either sign.
  if (!std::isfinite(angle) || std::abs(angle) >= kSteepestDraft) return "the draft angle must be under 90 degrees";
  if (std::abs(angle) < kNoLength) return "the draft needs an angle";
  return std::nullopt;
}

core::Result<TracedBody> draft(const Body& input, const std::vector<int>& faces, const gp_Pln& neutral,
                               const gp_Dir& pull, double angle) {
  // The face list is checked against the input. The faces handed to the draft then come from the
  // copy's own map, since the draft writes into the shape it is given.
  if (const auto fault = faceListFault(input, faces, occt::indexedFaces(input.shape()))) return refused(*fault);
  // The draft writes into the faces and edges of the shape it is given.
  const Body body = occt::numberedCopy(input);
  const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
  BRepOffsetAPI_DraftAngle drafting(body.shape());
  for (const int f : faces) {
    drafting.Add(TopoDS::Face(map(f + 1)), pull, angle, neutral, true);
    // A face the kernel will not take refuses the whole draft before anything is built.
    if (!drafting.AddDone()) {
      return refused(
          "a face cannot be drafted that way: it is square to the pull direction, or does not reach the neutral "
          "plane's side");
    }
  }
  drafting.Build(Message_ProgressRange());
  if (!drafting.IsDone()) return occt::kernelError(kDraft, kCannotMeet);
  core::Result<Body> made = validEditedSolid(drafting.Shape(), kDraft);
  if (core::isError(made)) return core::errorOf(made);
  // Tags come from the copy by position, so a draft that keeps the face count keeps its tags.
  const Body result = copyTagsByPosition(body, core::valueOf(made));
  // History runs from the copy's shape, the one the builder actually drafted.
  History history = historyFromBuilder(drafting, {body.shape()}, result.shape());
  // The kernel reports drafted faces as generated, so they are relabelled as Modified before
  // returning.
  generatedFacesAsModified(history);
  return TracedBody{result, std::move(history)};
}

}  // namespace

core::Result<TracedBody> moveFacesTraced(const Body& body, const std::vector<int>& faces,
                                         const math::Vector3& delta) {
  // Every check runs inside the guard, so a kernel exception while mapping faces or retrimming
  // also comes back as an error.
  return occt::guarded<TracedBody>(kMove, [&]() -> core::Result<TracedBody> {
    if (!isFinite(delta)) return refused("the displacement is not a number");
    gp_Trsf move;
    move.SetTranslation(gp_Vec(delta.x, delta.y, delta.z));
    return rigidEdit(body, faces, move, kMove);
  });
}

core::Result<TracedBody> rotateFacesTraced(const Body& body, const std::vector<int>& faces,
                                           const math::Vector3& point, const math::Vector3& direction,
                                           double angle) {
  return occt::guarded<TracedBody>(kRotate, [&]() -> core::Result<TracedBody> {
    // The length test comes first, but a NaN direction has a NaN length, fails the `<` test, and
    // is caught by the finite test next. gp_Dir is built only after both tests have passed.
    if (direction.length() < kNoLength) return refused("the rotation axis has no length");
    if (!isFinite(point) || !isFinite(direction) || !std::isfinite(angle)) {
      return refused("the rotation is not a number");
    }
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(occt::toPnt(point), gp_Dir(direction.x, direction.y, direction.z)), angle);
    return rigidEdit(body, faces, turn, kRotate);
  });
}

core::Result<TracedBody> offsetFacesTraced(const Body& body, const std::vector<int>& faces, double distance) {
  return occt::guarded<TracedBody>(kOffset, [&]() -> core::Result<TracedBody> {
    if (!std::isfinite(distance)) return refused("the distance is not a number");
    const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
    if (const auto fault = faceListFault(body, faces, map)) return refused(*fault);
    FaceSurfaces surfaces;
    for (const int f : faces) {
      const Handle(Geom_Surface) s = offsetFaceSurface(TopoDS::Face(map(f + 1)), distance);
      // One face whose surface would vanish refuses the whole edit before any retrim.
      if (s.IsNull()) return occt::kernelError(kOffset, kCannotMeet);
      surfaces[f + 1] = s;
    }
    History history;
    core::Result<Body> r = retrim(body, std::move(surfaces), std::nullopt, kOffset, &history);
    return tracedResult(std::move(r), std::move(history));
  });
}

core::Result<TracedBody> replaceFacesTraced(const Body& body, const std::vector<int>& faces, const Body& tool,
                                            int toolFace) {
  return occt::guarded<TracedBody>(kReplace, [&]() -> core::Result<TracedBody> {
    const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
    if (const auto fault = faceListFault(body, faces, map)) return refused(*fault);
    const TopTools_IndexedMapOfShape toolFaces = occt::indexedFaces(tool.shape());
    if (toolFace < 0 || toolFace >= toolFaces.Extent()) return refused("no such face to replace it with");
    TopLoc_Location placed;
    Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(toolFaces(toolFace + 1)), placed);
    if (s.IsNull()) return refused("the face to replace it with has no surface");
    // The tool face's surface is moved by the face's location so that it sits where the tool face
    // does. Every listed face then takes this one surface.
    if (!placed.IsIdentity()) s = Handle(Geom_Surface)::DownCast(s->Transformed(placed.Transformation()));
    FaceSurfaces surfaces;
    for (const int f : faces) surfaces[f + 1] = s;
    History history;
    core::Result<Body> r = retrim(body, std::move(surfaces), std::nullopt, kReplace, &history);
    return tracedResult(std::move(r), std::move(history));
  });
}

core::Result<TracedBody> deleteFacesTraced(const Body& body, const std::vector<int>& faces) {
  return occt::guarded<TracedBody>(kDelete, [&]() -> core::Result<TracedBody> {
    const TopTools_IndexedMapOfShape map = occt::indexedFaces(body.shape());
    if (const auto fault = faceListFault(body, faces, map)) return refused(*fault);
    BRepAlgoAPI_Defeaturing defeaturing;
    defeaturing.SetShape(body.shape());
    for (const int f : faces) defeaturing.AddFaceToRemove(map(f + 1));
    // The run is serial, and the history is filled so that historyFromBuilder can read it.
    defeaturing.SetRunParallel(false);
    defeaturing.SetToFillHistory(true);
    defeaturing.Build(Message_ProgressRange());
    if (!defeaturing.IsDone() || defeaturing.HasErrors()) return occt::kernelError(kDelete, kCannotMeet);
    const TopoDS_Shape result = defeaturing.Shape();
    // Success means faces went away; the kernel may report success unchanged.
    if (occt::indexedFaces(result).Extent() >= map.Extent()) return occt::kernelError(kDelete, kCannotMeet);
    core::Result<Body> made = validEditedSolid(result, kDelete);
    if (core::isError(made)) return core::errorOf(made);
    // No tags are copied here, because the face count has dropped and positions no longer line up.
    return TracedBody{core::valueOf(made), historyFromBuilder(defeaturing, {body.shape()}, result)};
  });
}

core::Result<TracedBody> draftFacesTraced(const Body& body, const std::vector<int>& faces,
                                          const math::Vector3& planePoint, const math::Vector3& planeNormal,
                                          const math::Vector3& pull, double angle) {
  // The inputs are checked before the guard. gp_Dir normalises the raw vectors, which the checks
  // have shown to be finite and of non-zero length.
  if (const auto fault = draftInputFault(planePoint, planeNormal, pull, angle)) return refused(*fault);
  return occt::guarded<TracedBody>(kDraft, [&]() -> core::Result<TracedBody> {
    // The kernel gets the caller's raw vectors; they were checked above.
    const gp_Pln neutral(occt::toPnt(planePoint), gp_Dir(planeNormal.x, planeNormal.y, planeNormal.z));
    return draft(body, faces, neutral, gp_Dir(pull.x, pull.y, pull.z), angle);
  });
}

}  // namespace torv::geom
