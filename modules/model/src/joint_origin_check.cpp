#include <cmath>

#include "torv/model/assembly_records.hpp"
#include "torv/model/design.hpp"

// Whether one side of a joint names a place and a geometry that exist where
// it says. Used when a joint is made and when one is read from a file.
namespace torv::kest::model {
namespace {

constexpr std::int32_t kFaceName = 0, kEdgeName = 1, kVertexName = 2;

std::string nameOfComponent(const Design& design, ComponentId id) {
  const Component* c = design.findComponent(id);
  return c ? c->name : std::string();
}

// The kind of sub-shape each pick of the origin kind must be.
std::int32_t pickedKind(JointOriginKind kind) {
  switch (kind) {
    case JointOriginKind::vertex: return kVertexName;
    case JointOriginKind::faceCentre:
    case JointOriginKind::betweenFaces: return kFaceName;
    default: return kEdgeName;
  }
}

std::string_view pickedKindPhrase(std::int32_t kind) {
  if (kind == kFaceName) return "a face";
  if (kind == kVertexName) return "a vertex";
  return "an edge";
}

std::string_view picksPhrase(int picks) {
  if (picks == 0) return "takes no face, edge or vertex";
  if (picks == 1) return "takes one";
  return "takes two";
}

// The component at the end of the path, or nothing when a step of it is
// not placed in the component reached before it.
std::optional<ComponentId> holderOf(const Design& design, ComponentId component, const JointOrigin& origin) {
  ComponentId reached = component;
  for (OccurrenceId id : origin.path) {
    const Occurrence* o = design.findOccurrence(id);
    if (!o || o->parent != reached) return std::nullopt;
    reached = o->component;
  }
  return reached;
}

bool isPointOf(const Design& design, ComponentId holder, std::uint64_t point) {
  if (point == 0) return false;
  const ObjectKind kind = design.kindOf(point);
  if (kind == ObjectKind::originPoint) {
    const Component* c = design.findComponent(holder);
    return c && c->origin[kOriginCount - 1] == point;
  }
  if (kind != ObjectKind::pointFeature) return false;
  const Feature* f = design.feature(FeatureId(point));
  return f && f->component == holder;
}

}  // namespace

std::optional<std::string> checkJointOrigin(const Design& design, ComponentId component, const JointOrigin& origin) {
  const std::optional<ComponentId> holder = holderOf(design, component, origin);
  if (!holder) return "its place is not inside " + core::quoted(nameOfComponent(design, component));

  int picks = 0;
  std::string_view name = "origin";
  for (const JointOriginKindEntry& e : jointOriginKinds())
    if (e.kind == origin.snap) {
      picks = e.picks;
      name = e.name;
    }
  const std::string at = "a joint origin at " + std::string(name) + " ";
  if (origin.geometry.size() != static_cast<std::size_t>(picks)) return at + std::string(picksPhrase(picks));

  const std::string holderName = nameOfComponent(design, *holder);
  const std::int32_t wanted = pickedKind(origin.snap);
  for (const SubshapeName& picked : origin.geometry) {
    if (picked.kind != wanted) return at + "is on " + std::string(pickedKindPhrase(wanted));
    const DesignBody* body = design.findBody(picked.body);
    if (!body || body->component != *holder) return "what it is on is not a body of " + core::quoted(holderName);
  }

  if (origin.snap == JointOriginKind::fixed) {
    if (!origin.frame) return "a fixed joint origin needs its frame";
    for (double v : *origin.frame)
      if (!std::isfinite(v)) return "a fixed joint origin's frame must be numbers";
  }
  if (origin.snap == JointOriginKind::point && !isPointOf(design, *holder, origin.point))
    return "its point is not a point of " + core::quoted(holderName);
  return std::nullopt;
}

}  // namespace torv::kest::model
