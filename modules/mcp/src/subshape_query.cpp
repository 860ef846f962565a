/*
 * Turns a query_subshapes call into persistent sub-shape handles, and turns handles, origin names
 * and feature names back into measure targets. querySubshapes finds the body by name or id and, if
 * given, a feature by name. It builds a face, edge or vertex query from the arguments and asks the
 * design for the matching names. Each match is measured at identity placement, stored in the
 * session's handles map under a fresh "s<n>" handle, and reported with its measurement.
 * resolveTarget later reads that same map, so handles keep working for later measure calls.
 */
#include "torv/mcp/subshape_query.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "torv/core/error.hpp"
#include "torv/mcp/mcp_server.hpp"
#include "torv/mcp/tool_dispatch.hpp"
#include "torv/mcp/tool_result.hpp"
#include "torv/model/subshape_query.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::headless {
namespace {

using Json = nlohmann::ordered_json;

// The found index is cast straight to geom::SurfaceKind, so this order is that enum's order:
// "cylinder" gives 1.
constexpr std::array<std::string_view, 6> kSurfaces{"plane", "cylinder", "cone", "sphere", "torus", "other"};
// Cast to geom::CurveKind by index, so the order follows that enum: "ellipse" gives 2.
constexpr std::array<std::string_view, 4> kCurves{"line", "circle", "ellipse", "other"};
// Cast to model::Convexity by index, so the order follows that enum.
constexpr std::array<std::string_view, 3> kConvexities{"convex", "concave", "smooth"};
// In the order of a component's origin elements.
constexpr std::array<std::string_view, 7> kOriginNames{"xy", "xz", "yz", "x", "y", "z", "point"};

// The position of `text` in `names`; empty when it is none of them.
template <std::size_t N>
std::optional<std::int32_t> indexIn(const std::array<std::string_view, N>& names, const std::string& text) {
  // Linear scan where the first equal entry wins. Comparison is exact and case-sensitive: "circle"
  // in kCurves gives 1, but "Circle" gives nothing.
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == text) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

// A direction is only a direction: unlike a point it is not scaled by the
// length unit, so a large one cannot overflow into a refusal.
std::optional<math::Vector3> directionArgument(const Json& args, std::string_view name) {
  // find is only asked of an object. A missing argument, or args that are no object, give an empty
  // result, which leaves that filter of the query unset.
  auto it = args.is_object() ? args.find(name) : args.end();
  if (!args.is_object() || it == args.end()) return std::nullopt;
  const std::string says = std::string(name) + " is three numbers, [x, y, z].";
  // A value of the wrong shape is refused, not ignored, so a malformed filter never silently
  // widens the search.
  if (!it->is_array() || it->size() != 3) throw ToolError(says);
  double xyz[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const Json& item = (*it)[i];
    // Non-numbers become NaN, so one finiteness check refuses them together with any non-finite
    // number.
    xyz[i] = item.is_number() ? item.get<double>() : NAN;
    if (!std::isfinite(xyz[i])) throw ToolError(says);
  }
  // Not normalised here: [0, 0, 5] is passed on as it is.
  return math::Vector3{xyz[0], xyz[1], xyz[2]};
}

// The last body in component and body order whose name, or id in decimal,
// is the text.
const model::DesignBody* bodyNamed(const model::Design& design, const std::string& text) {
  // Keeps scanning after a match, so when several bodies answer to the text, the last one wins.
  // Text "7" matches a body with id 7 or a body named "7", whichever comes later.
  const model::DesignBody* found = nullptr;
  for (model::ComponentId c : design.componentIds()) {
    const model::Component* component = design.findComponent(c);
    // Component ids without a component are skipped instead of failing the lookup.
    if (!component) continue;
    for (model::BodyId id : component->bodies) {
      const model::DesignBody* body = design.findBody(id);
      if (body && (body->name == text || std::to_string(id.value) == text)) found = body;
    }
  }
  return found;
}

// Every reported measurement goes through this one rounding, so all numbers in a reply are rounded
// alike.
double rounded(double value) { return params::roundTo15Digits(value); }

std::vector<model::SubshapeName> findFaces(const model::Design& design, const Json& args, model::BodyId body,
                                           model::FeatureId madeBy) {
  // Members left unset do not filter; each argument that is given narrows the result.
  model::FaceQuery q;
  // Empty text means no surface filter. Unknown text is refused with the list of choices.
  const std::string surface = textArgument(args, "surface", "");
  if (!surface.empty()) {
    const auto kind = indexIn(kSurfaces, surface);
    if (!kind) throw ToolError(core::quoted(surface) + " is no surface: plane, cylinder, cone, sphere, torus or other.");
    q.surface = static_cast<geom::SurfaceKind>(*kind);
  }
  q.normal = directionArgument(args, "normal");
  q.axis = directionArgument(args, "axis");
  // Unlike normal and axis, radius and nearest are read with the design, so they are in the
  // design's units.
  q.radius = lengthArgument(args, "radius", design);
  q.inward = boolArgument(args, "inward");
  const std::string role = textArgument(args, "role", "");
  const std::string key = textArgument(args, "key", "");
  q.nearest = vectorArgument(args, "nearest", design);
  // Role and key only narrow what a feature made.
  if (madeBy) {
    q.madeBy = madeBy;
    q.role = role;
    q.of = key;
  }
  return design.findFaces(body, q);
}

std::vector<model::SubshapeName> findEdges(const model::Design& design, const Json& args, model::BodyId body,
                                           model::FeatureId madeBy) {
  model::EdgeQuery q;
  // Empty text means no curve filter. Unknown text is refused.
  const std::string curve = textArgument(args, "curve", "");
  if (!curve.empty()) {
    const auto kind = indexIn(kCurves, curve);
    if (!kind) throw ToolError(core::quoted(curve) + " is no curve: line, circle, ellipse or other.");
    q.curve = static_cast<geom::CurveKind>(*kind);
  }
  q.direction = directionArgument(args, "direction");
  q.radius = lengthArgument(args, "radius", design);
  // Radius and length are lengths in the design's units, as for faces.
  q.length = lengthArgument(args, "length", design);
  q.closed = boolArgument(args, "closed");
  q.free = boolArgument(args, "free");
  const std::string convexity = textArgument(args, "convexity", "");
  // Empty convexity means any. Unknown text is refused with the three choices.
  if (!convexity.empty()) {
    const auto kind = indexIn(kConvexities, convexity);
    if (!kind) throw ToolError(core::quoted(convexity) + " is no convexity: convex, concave or smooth.");
    q.convexity = static_cast<model::Convexity>(*kind);
  }
  const std::string role = textArgument(args, "role", "");
  const std::string key = textArgument(args, "key", "");
  q.nearest = vectorArgument(args, "nearest", design);
  // As for faces, role and key only take effect together with a feature.
  if (madeBy) {
    q.madeBy = madeBy;
    q.role = role;
    q.of = key;
  }
  return design.findEdges(body, q);
}

}  // namespace

// A sub-shape target carries the name and sets object to 0. Origin and feature targets in
// resolveTarget set object instead and leave the name at its default.
model::MeasureTarget subshapeTarget(const model::SubshapeName& name, const math::Matrix4& placement) {
  model::MeasureTarget target;
  target.name = name;
  target.object = 0;
  target.placement = placement;
  return target;
}

nlohmann::ordered_json measuredJson(const model::Design& design, const model::Measured& measured) {
  // f converts internal lengths to design units. Areas divide by f squared, and directions are
  // unitless and not divided. With f = 10, a length of 35 reports 3.5 and an area of 200 reports
  // 2.
  const double f = lengthFactor(design);
  Json out{{"what", measured.what}, {"point", pointJson(design, measured.point)}};
  if (measured.area) out["area"] = rounded(*measured.area / (f * f));
  if (measured.length) out["length"] = rounded(*measured.length / f);
  if (measured.radius) out["radius"] = rounded(*measured.radius / f);
  if (measured.direction) {
    const math::Vector3& d = *measured.direction;
    out["direction"] = Json::array({rounded(d.x), rounded(d.y), rounded(d.z)});
  }
  return out;
}

model::FeatureId featureIdByName(const model::Design& design, std::string_view name) {
  // The first feature with that exact name wins. With none, the default FeatureId is returned,
  // which callers test as false.
  for (const model::Feature& f : design.features)
    if (f.name == name) return f.id;
  return model::FeatureId{};
}

nlohmann::ordered_json McpSession::querySubshapes(const model::Design& design, const nlohmann::ordered_json& args) {
  const std::string bodyText = textArgument(args, "body", "");
  const model::DesignBody* body = bodyNamed(design, bodyText);
  if (!body) throw ToolError("There is no body " + core::quoted(bodyText) + ".");
  // A body that exists but has an empty shape is refused before any query runs.
  if (body->shape.isEmpty())
    throw ToolError("The body " + core::quoted(bodyText) +
                    " is not there now (what makes it is suppressed or in error).");
  const std::string featureText = textArgument(args, "feature", "");
  model::FeatureId madeBy;
  // Empty feature text leaves madeBy at its default, so no feature narrowing applies.
  if (!featureText.empty()) {
    madeBy = featureIdByName(design, featureText);
    if (!madeBy) throw ToolError("There is no feature " + core::quoted(featureText) + ".");
  }
  const std::string kind = textArgument(args, "kind", "");
  std::vector<model::SubshapeName> names;
  // kind must be exactly "face", "edge" or "vertex". Anything else, including an absent kind, is
  // refused.
  if (kind == "face") {
    names = findFaces(design, args, body->id, madeBy);
  } else if (kind == "edge") {
    names = findEdges(design, args, body->id, madeBy);
  } else if (kind == "vertex") {
    // Vertices are filtered only by the nearest point.
    model::VertexQuery q;
    q.nearest = vectorArgument(args, "nearest", design);
    names = design.findVertices(body->id, q);
  } else {
    throw ToolError("kind is face, edge or vertex.");
  }

  Json found = Json::array();
  // Iterates by non-const reference so each name can be moved into handles. It must be described
  // and measured before the move further down.
  for (model::SubshapeName& name : names) {
    std::string handle = "s";
    // The counter is advanced once per match and not reset here, so numbering continues across
    // queries: after s1 and s2, the next match gets s3.
    handle += std::to_string(nextHandle);
    ++nextHandle;
    Json item{{"handle", handle}, {"body", body->name}, {"name", design.describeSubshape(name)}};
    const auto measured = model::measure(design, subshapeTarget(name, math::Matrix4::identity()));
    // A sub-shape that cannot be measured is still worth its handle.
    if (!core::isError(measured)) item["measured"] = measuredJson(design, std::get<0>(measured).a);
    handles[handle] = std::move(name);
    found.push_back(std::move(item));
  }
  // Units travel with the results because every number is in the design's units; false marks the
  // result as no error.
  return toolResult(jsonText(Json{{"found", std::move(found)}, {"units", unitsJson(design)}}), false);
}

model::MeasureTarget McpSession::resolveTarget(const model::Design& design, const std::string& text) const {
  // Handles are tried first, so a handle shadows an origin element or feature with the same text.
  if (auto it = handles.find(text); it != handles.end()) return subshapeTarget(it->second, math::Matrix4::identity());
  model::MeasureTarget target;
  // The index into kOriginNames picks the root component's origin element at the same position:
  // "z" gives index 5.
  if (const auto origin = indexIn(kOriginNames, text)) {
    // Without a root component, the text falls through to the feature lookup.
    if (const model::Component* root = design.findComponent(design.root)) {
      target.object = root->origin[static_cast<std::size_t>(*origin)];
      return target;
    }
  }
  if (const model::FeatureId id = featureIdByName(design, text)) {
    // A feature target carries the feature's id as its object.
    target.object = id.value;
    return target;
  }
  throw ToolError(core::quoted(text) +
                  " is no handle from query_subshapes, no origin element (xy, xz, yz, x, y, z, point) and no "
                  "feature's name.");
}

}  // namespace torv::kest::headless
