/*
 * Body wraps a kernel shape, together with face tags, edge tags and markers, in a shared immutable
 * Impl. A null shape leaves no Impl, and then each accessor returns a reference to a static empty
 * value. The with methods never change a body: they return the same body when the new values equal
 * the old ones, or a new Body sharing the same shape otherwise. Queries such as kind, isValid and
 * isPlanar look at the shape each time they are called.
 */
#include "torv/geom/body.hpp"

#include <algorithm>
#include <cmath>

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include "body_impl.hpp"
#include "occt_bridge.hpp"

namespace torv::geom {
namespace {

// The accessors of the empty body hand out references to these.
const TopoDS_Shape& nullShape() {
  // These statics live until program exit, so the references handed out stay valid after any Body
  // is gone.
  static const TopoDS_Shape shape;
  return shape;
}
const std::vector<SubshapeTag>& noTags() {
  static const std::vector<SubshapeTag> tags;
  return tags;
}
const std::vector<std::int32_t>& noMarkers() {
  static const std::vector<std::int32_t> markers;
  return markers;
}

// True when at least one entry holds a tag.
bool holdsAnyColour(const std::vector<SubshapeTag>& tags) {
  return std::any_of(tags.begin(), tags.end(), [](const SubshapeTag& t) { return t.has_value(); });
}

struct KindFlags {
  bool solid = false, surface = false, wire = false;
};

// Compounds are opened recursively. A compound solid counts as solid, shells and faces as surface,
// and wires and edges as wire; lone vertices set nothing.
void collectKinds(const TopoDS_Shape& shape, KindFlags& flags) {
  switch (shape.ShapeType()) {
    case TopAbs_COMPOUND:
      for (TopoDS_Iterator it(shape); it.More(); it.Next()) collectKinds(it.Value(), flags);
      break;
    case TopAbs_COMPSOLID:
    case TopAbs_SOLID: flags.solid = true; break;
    case TopAbs_SHELL:
    case TopAbs_FACE: flags.surface = true; break;
    case TopAbs_WIRE:
    case TopAbs_EDGE: flags.wire = true; break;
    default: break;
  }
}

int countOf(const TopoDS_Shape& shape, TopTools_IndexedMapOfShape (*mapOf)(const TopoDS_Shape&)) {
  // A null shape counts 0 without calling the map builder.
  return shape.IsNull() ? 0 : mapOf(shape).Extent();
}

// Plane of a face, or nothing when its surface is not planar within 1e-9.
std::optional<gp_Pln> planeOf(const TopoDS_Face& face) {
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  if (surface.IsNull()) return std::nullopt;
  // A face whose surface is missing, or not planar within 1e-9, has no plane.
  GeomLib_IsPlanarSurface test(surface, 1e-9);
  if (!test.IsPlanar()) return std::nullopt;
  return test.Plan();
}

bool samePlane(const gp_Pln& reference, const gp_Pln& other) {
  const gp_Dir n = reference.Axis().Direction();
  const double angle = n.Angle(other.Axis().Direction());
  // Normals may point either way: an angle within 1e-9 of 0 or of pi passes.
  if (angle > 1e-9 && M_PI - angle > 1e-9) return false;
  const gp_Vec offset(reference.Location(), other.Location());
  // The other plane's origin must then lie within 1e-9 of the reference plane, measured along its
  // normal.
  return std::fabs(offset.Dot(gp_Vec(n))) <= 1e-9;
}

}  // namespace

Body::Body(const TopoDS_Shape& shape) {
  // A null shape keeps impl_ empty, which every method treats as the empty body.
  if (!shape.IsNull()) impl_ = std::make_shared<const Impl>(shape);
}

const TopoDS_Shape& Body::shape() const noexcept { return impl_ ? impl_->shape : nullShape(); }
const std::vector<SubshapeTag>& Body::faceTags() const noexcept { return impl_ ? impl_->faceTags : noTags(); }
const std::vector<SubshapeTag>& Body::edgeTags() const noexcept { return impl_ ? impl_->edgeTags : noTags(); }
const std::vector<std::int32_t>& Body::markers() const noexcept {
  return impl_ ? impl_->markers : noMarkers();
}

int Body::faceCount() const { return subshapeMaps(*this).faces().Extent(); }
int Body::edgeCount() const { return subshapeMaps(*this).edges().Extent(); }
int Body::vertexCount() const { return subshapeMaps(*this).vertices().Extent(); }
int Body::solidCount() const { return countOf(shape(), occt::indexedSolids); }

bool Body::isEmpty() const {
  if (!impl_) return true;
  // A body with a shape but no vertex anywhere counts as empty.
  return !TopExp_Explorer(impl_->shape, TopAbs_VERTEX).More();
}

Body::Kind Body::kind() const {
  if (isEmpty()) return Kind::empty;
  KindFlags flags;
  collectKinds(impl_->shape, flags);
  // More than one kind gives mixed, for example a compound of a solid and a loose edge. A shape of
  // only vertices gives empty.
  const int set = int(flags.solid) + int(flags.surface) + int(flags.wire);
  if (set > 1) return Kind::mixed;
  if (flags.solid) return Kind::solid;
  if (flags.surface) return Kind::surface;
  if (flags.wire) return Kind::wire;
  return Kind::empty;
}

bool Body::isValid() const {
  if (isEmpty()) return false;
  // A kernel exception during the check counts as invalid.
  return occt::guardedOr(false, [&] { return BRepCheck_Analyzer(impl_->shape, true).IsValid() == Standard_True; });
}

bool Body::isPlanar() const {
  if (isEmpty()) return false;
  return occt::guardedOr(false, [&] {
    std::optional<gp_Pln> reference;
    for (TopExp_Explorer it(impl_->shape, TopAbs_FACE); it.More(); it.Next()) {
      const std::optional<gp_Pln> plane = planeOf(TopoDS::Face(it.Current()));
      if (!plane) return false;
      // The first face's plane becomes the reference, and every later face must share it.
      if (!reference) reference = plane;
      else if (!samePlane(*reference, *plane)) return false;
    }
    // A shape with no faces, such as a wire, is not planar.
    return reference.has_value();
  });
}

Body Body::withFaceTags(std::vector<SubshapeTag> tags) const {
  if (!impl_) return {};
  // A list with no tag is cleared so "no tags" has one form. Comparing it to the stored list
  // avoids a new Impl when nothing changes.
  if (!holdsAnyColour(tags)) tags.clear();
  if (tags == impl_->faceTags) return *this;
  return Body(std::make_shared<const Impl>(impl_->shape, std::move(tags), impl_->edgeTags, impl_->markers));
}

Body Body::withEdgeTags(std::vector<SubshapeTag> tags) const {
  if (!impl_) return {};
  if (!holdsAnyColour(tags)) tags.clear();
  if (tags == impl_->edgeTags) return *this;
  return Body(std::make_shared<const Impl>(impl_->shape, impl_->faceTags, std::move(tags), impl_->markers));
}

Body Body::withMarkers(std::vector<std::int32_t> markers) const {
  if (!impl_) return {};
  // Markers are stored sorted and without duplicates, so {5, 2, 5} becomes {2, 5} and equal sets
  // compare equal.
  std::sort(markers.begin(), markers.end());
  markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
  if (markers == impl_->markers) return *this;
  return Body(std::make_shared<const Impl>(impl_->shape, impl_->faceTags, impl_->edgeTags, std::move(markers)));
}

}  // namespace torv::geom
