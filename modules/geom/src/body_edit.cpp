/*
 * Slices a body by a plane into a front and a back body and carries the input's face tags, edge
 * tags and markers onto the new shapes. sliceByPlane checks the inputs and then runs slice, which
 * builds a square plane face large enough to cover the body and splits the body with it. The
 * pieces are solids when the body is a solid and faces otherwise. Each piece goes to the front or
 * back side by where its centre of mass lies against the normal, and each side becomes an open
 * shell or a compound. carryTags moves tags by index through indexed face and edge maps, following
 * the splitter's Modified images.
 */
#include "torv/geom/body_edit.hpp"

#include <cmath>
#include <optional>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include "body_edit_internal.hpp"
#include "occt_bridge.hpp"
#include "occt_progress.hpp"
#include "single_or_compound.hpp"

namespace torv::geom {
namespace {

using core::refused;

constexpr const char* kSlice = "SLICE";
// This is above unitOrZero's 1e-10 cut-off, so a normal that sliceByPlane accepts is never turned
// into zero there.
constexpr double kNoNormal = 1e-12;

// Tag `from` copied to the sub-shape itself and to each of its images that
// `target` holds; later copies overwrite earlier ones.
void copyTag(const SubshapeTag& from, const TopoDS_Shape& s, const TopTools_IndexedMapOfShape& target,
             const ImageFunction& images, std::vector<SubshapeTag>& to) {
  // FindIndex is 1-based and returns 0 for a shape the map lacks, hence the p > 0 test and the p -
  // 1 slot.
  if (const int p = target.FindIndex(s); p > 0) to[p - 1] = from;
  for (const TopoDS_Shape& image : images(s)) {
    if (const int p = target.FindIndex(image); p > 0) to[p - 1] = from;
  }
}

std::vector<SubshapeTag> carriedTags(const std::vector<SubshapeTag>& tags, const TopTools_IndexedMapOfShape& source,
                                     const TopTools_IndexedMapOfShape& target, const ImageFunction& images) {
  // The result has one slot per target sub-shape; any slot that no tagged input reaches keeps a
  // default tag.
  std::vector<SubshapeTag> carried(target.Extent());
  // The loop stops at the shorter of the map and the tag list. Because j rises, a later input that
  // reaches the same sub-shape overwrites an earlier one, so the highest input index wins.
  for (int j = 0; j < source.Extent() && j < static_cast<int>(tags.size()); ++j) {
    if (tags[j]) copyTag(tags[j], source(j + 1), target, images, carried);
  }
  return carried;
}

std::vector<std::int32_t> carriedMarkers(const std::vector<std::int32_t>& markers,
                                         const TopTools_IndexedMapOfShape& source,
                                         const TopTools_IndexedMapOfShape& target, const ImageFunction& images) {
  // One marker can become none, one or several: its edge if the target still holds it, plus each
  // image the target holds.
  std::vector<std::int32_t> carried;
  for (const std::int32_t m : markers) {
    // Markers are 0-based edge indices; an index outside the source map is dropped rather than
    // looked up.
    if (m < 0 || m >= source.Extent()) continue;
    const TopoDS_Shape& edge = source(m + 1);
    if (const int p = target.FindIndex(edge); p > 0) carried.push_back(p - 1);
    for (const TopoDS_Shape& image : images(edge)) {
      if (const int p = target.FindIndex(image); p > 0) carried.push_back(p - 1);
    }
  }
  return carried;
}

// A shell of faces, left open, or one shape as itself, or a compound.
TopoDS_Shape makeContainer(const std::vector<TopoDS_Shape>& shapes, bool asShell) {
  if (!asShell) return occt::singleOrCompound(shapes);
  TopoDS_Shell shell;
  BRep_Builder builder;
  builder.MakeShell(shell);
  for (const TopoDS_Shape& face : shapes) builder.Add(shell, face);
  // The faces are one side of a cut, so the shell is flagged open instead of being taken as
  // closed.
  shell.Closed(false);
  return shell;
}

std::vector<TopoDS_Shape> piecesOf(const TopoDS_Shape& shape, bool faces) {
  std::vector<TopoDS_Shape> pieces;
  for (TopExp_Explorer it(shape, faces ? TopAbs_FACE : TopAbs_SOLID); it.More(); it.Next()) {
    pieces.push_back(it.Current());
  }
  return pieces;
}

SliceResult sliceSides(const Body& body, const std::vector<TopoDS_Shape>& front,
                       const std::vector<TopoDS_Shape>& back, bool shells, const ImageFunction& images) {
  // When nothing lies behind the plane, the input body is returned whole on the front with its
  // tags untouched, and no new shape is built; the next line mirrors this.
  if (back.empty()) return {body, Body{}};
  if (front.empty()) return {Body{}, body};
  return {carryTags(body, makeContainer(front, shells), images), carryTags(body, makeContainer(back, shells), images)};
}

std::optional<core::Error> split(BRepAlgoAPI_Splitter& splitter, const Body& body, const TopoDS_Shape& tool,
                                 const Progress* progress) {
  TopTools_ListOfShape arguments, tools;
  arguments.Append(body.shape());
  tools.Append(tool);
  occt::prepareSplitter(splitter, arguments, tools);
  occt::ProgressRun run(progress);
  splitter.Build(run.range());
  // Cancellation is tested before IsDone, so a cancelled run reports cancelled rather than a
  // kernel failure.
  if (run.cancelled()) return core::Error(core::code::cancelled, "SLICE cancelled");
  if (!splitter.IsDone() || splitter.HasErrors()) return occt::kernelError(kSlice, "the body could not be divided");
  return std::nullopt;
}

core::Result<SliceResult> slice(const Body& body, const math::Vector3& point, const math::Vector3& normal,
                                const Progress* progress) {
  const math::Vector3 n = occt::unitOrZero(normal);
  const TopoDS_Face plane = occt::coveringPlaneFace(body, point, n);
  BRepAlgoAPI_Splitter splitter;
  if (auto failed = split(splitter, body, plane, progress)) return *failed;
  // Solids are sorted by their volume centres; a body that is not a solid is cut into faces and
  // sorted by area centres.
  const bool solid = body.kind() == Body::Kind::solid;
  std::vector<TopoDS_Shape> front, back;
  for (const TopoDS_Shape& piece : piecesOf(splitter.Shape(), !solid)) {
    // The test uses >= 0, so a piece whose centre lies exactly on the plane goes to the front.
    const bool ahead = math::dot(occt::centreOfMass(piece, solid) - point, n) >= 0;
    (ahead ? front : back).push_back(piece);
  }
  // imagesOf keeps a reference to the local splitter. This works only because sliceSides uses it
  // before slice returns.
  return sliceSides(body, front, back, !solid, imagesOf(splitter));
}

}  // namespace

ImageFunction noImages() {
  return [](const TopoDS_Shape&) { return TopTools_ListOfShape(); };
}

ImageFunction imagesOf(BRepBuilderAPI_MakeShape& builder) {
  // The builder is captured by reference and is queried on each call, not copied.
  return [&builder](const TopoDS_Shape& s) { return TopTools_ListOfShape(builder.Modified(s)); };
}

Body carryTags(const Body& input, const TopoDS_Shape& shape, const ImageFunction& images) {
  Body result(shape);
  // A body with no face tags gets none, so no face map is built for it.
  if (!input.faceTags().empty()) {
    const auto tags = carriedTags(input.faceTags(), occt::indexedFaces(input.shape()), occt::indexedFaces(shape), images);
    result = result.withFaceTags(tags);
  }
  if (!input.edgeTags().empty() || !input.markers().empty()) {
    // One pair of edge maps serves both the edge tags and the markers.
    const TopTools_IndexedMapOfShape source = occt::indexedEdges(input.shape());
    const TopTools_IndexedMapOfShape target = occt::indexedEdges(shape);
    result = result.withEdgeTags(carriedTags(input.edgeTags(), source, target, images));
    result = result.withMarkers(carriedMarkers(input.markers(), source, target, images));
  }
  return result;
}

std::vector<Body> lumpsOf(const Body& body) {
  std::vector<Body> lumps;
  if (body.isEmpty()) return lumps;
  // The solids are sub-shapes of the body itself, so tags are found by identity and need no
  // images.
  for (const TopoDS_Shape& solid : piecesOf(body.shape(), false)) lumps.push_back(carryTags(body, solid, noImages()));
  return lumps;
}

core::Result<SliceResult> sliceByPlane(const Body& body, const math::Vector3& point, const math::Vector3& normal,
                                       const Progress* progress) {
  if (body.isEmpty()) return refused("SLICE: the body is empty");
  // A normal that is not finite has no direction either.
  if (!isFinite(normal) || !(normal.length() >= kNoNormal)) {
    return refused("SLICE: the plane has no normal");
  }
  // A point that is not finite would put every face on one side.
  if (!isFinite(point)) return refused("SLICE: the plane's point is not a number");
  return occt::guarded<SliceResult>(kSlice, [&] { return slice(body, point, normal, progress); });
}

}  // namespace torv::geom

namespace torv::geom::occt {

math::Vector3 unitOrZero(const math::Vector3& normal) {
  const double length = normal.length();
  return length < 1e-10 ? math::Vector3{0, 0, 0} : normal / length;
}

TopoDS_Face coveringPlaneFace(const Body& body, const math::Vector3& point, const math::Vector3& n) {
  const math::Bounds3 box = body.bounds();
  const math::Vector3 c = (box.min + box.max) * 0.5;
  // This removes the box centre's offset along n, so origin is the centre projected onto the
  // plane. For a box from (0,0,0) to (2,2,2), point (0,0,0.5) and n (0,0,1), the origin is
  // (1,1,0.5).
  const math::Vector3 origin = c - n * math::dot(c - point, n);
  // In that example half is √12 + 1 ≈ 4.46, which is more than the half-diagonal. So the face
  // reaches past every corner's projection.
  const double half = (box.max - box.min).length() + 1.0;
  const gp_Pln plane(toPnt(origin), gp_Dir(n.x, n.y, n.z));
  return BRepBuilderAPI_MakeFace(plane, -half, half, -half, half).Face();
}

void prepareSplitter(BRepAlgoAPI_Splitter& splitter, const TopTools_ListOfShape& arguments,
                     const TopTools_ListOfShape& tools) {
  splitter.SetArguments(arguments);
  splitter.SetTools(tools);
  // The inputs belong to immutable bodies that others share.
  splitter.SetNonDestructive(true);
  // Progress callbacks must come on the caller's thread.
  splitter.SetRunParallel(false);
}

math::Vector3 centreOfMass(const TopoDS_Shape& shape, bool solid) {
  GProp_GProps props;
  if (solid) {
    BRepGProp::VolumeProperties(shape, props, false, false, false);
  } else {
    BRepGProp::SurfaceProperties(shape, props, false, false);
  }
  return toVector(props.CentreOfMass());
}

}  // namespace torv::geom::occt
