/*
 * Turns the keyword arguments of the script's edges() and faces() calls into the core's EdgeQuery
 * and FaceQuery. Each filter dict is walked key by key. None values are skipped, and kind names go
 * through the name tables. Lengths and points are scaled by the design's length factor while
 * directions stay as given, and face names become indices on one body. The made_by, role and of
 * keys are shared by both queries through one template, and after the walk requireMadeBy refuses
 * role or of without made_by. PyFeature::faces builds on faceFilterFrom by forcing made_by to the
 * feature and searching every body of every component.
 */
#include "shape_filters.hpp"

#include "conversions.hpp"
#include "torv/script/script_error.hpp"
#include "values.hpp"
#include "wrappers.hpp"

namespace torv::kest::script {

namespace py = pybind11;

// The values are cast straight into geom::CurveKind, geom::SurfaceKind and model::Convexity, so
// each must match that enum's numbering.
const NameTable curveKinds = {{"line", 0}, {"circle", 1}, {"ellipse", 2}, {"other", 3}};
const NameTable surfaceKinds = {{"plane", 0}, {"cylinder", 1}, {"cone", 2},
                                {"sphere", 3}, {"torus", 4}, {"other", 5}};
const NameTable convexities = {{"convex", 0}, {"concave", 1}, {"smooth", 2}};

// Scans in table order and returns the first exact, case-sensitive match. Every name passed is
// joined with ", " so the refusal can list them, e.g. An edge's curve is one of: line, circle,
// ellipse, other (not "arc").
std::int32_t nameFromTable(const std::string& text, const NameTable& table, const std::string& what) {
  std::string texts;
  for (const auto& [name, value] : table) {
    if (name == text) return value;
    texts += (texts.empty() ? "" : ", ") + name;
  }
  raiseScriptError(what + " is one of: " + texts + " (not \"" + text + "\").");
}

// Reverse lookup: the first name whose value equals `value`. An unlisted value gives `otherwise`
// and never an error.
std::string tableName(std::int32_t value, const NameTable& table, const std::string& otherwise) {
  for (const auto& [name, entry] : table)
    if (entry == value) return name;
  return otherwise;
}

namespace {

// Directions, normals and axes keep their numbers as given; unlike points and lengths they are not
// scaled by the length factor.
math::Vector3 filterVector(const std::array<double, 3>& v) { return {v[0], v[1], v[2]}; }

// vectorArg reads three numbers, which are then multiplied by lengthFactor, so with a factor of 10
// the point (1, 2, 3) becomes (10, 20, 30).
math::Vector3 filterPoint(const model::Design& design, const py::handle& value) {
  const double f = lengthFactor(design);
  auto v = vectorArg(value, "A point");
  return {v[0] * f, v[1] * f, v[2] * f};
}

double filterLength(const model::Design& design, const py::handle& value) {
  return value.cast<double>() * lengthFactor(design);
}

// Sets madeBy from a PyFeature's id and role from a string. It sets of from an entity's id written
// as decimal text, or else from str() of any other value. Returns true when the key was one of
// these three, so callers can chain it after their own keys.
template <class Query>
bool readFeatureFilter(const std::string& key, const py::handle& value, Query& query) {
  if (key == "made_by") {
    if (!py::isinstance<PyFeature>(value)) raiseScriptError("made_by takes a feature.");
    query.madeBy = value.cast<const PyFeature&>().id;
    return true;
  }
  if (key == "role") {
    query.role = value.cast<std::string>();
    return true;
  }
  if (key == "of") {
    query.of = py::isinstance<PyEntity>(value) ? std::to_string(value.cast<const PyEntity&>().id)
                                                : py::str(value).cast<std::string>();
    return true;
  }
  return false;
}

// Role and of only mean something of the feature that made the face.
template <class Query>
void requireMadeBy(const Query& query, const char* askTheFeature) {
  // Passes when neither role nor of was given, or when made_by is set; askTheFeature names the
  // call the error message points the script to instead.
  if ((!query.role.empty() || !query.of.empty()) && !query.madeBy)
    raiseScriptError(std::string("role and of say what a face is in a feature: give made_by as well, or ask the "
                                 "feature (") + askTheFeature + ").");
}

}  // namespace

bool readMadeByRoleOf(const std::string& key, const py::handle& value, model::EdgeQuery& query) {
  return readFeatureFilter(key, value, query);
}

bool readMadeByRoleOf(const std::string& key, const py::handle& value, model::FaceQuery& query) {
  return readFeatureFilter(key, value, query);
}

// Any item that is not a PyName stops the whole read with an error, even when the other items are
// fine.
std::vector<std::int32_t> subshapeIndicesArg(const model::Design& design, model::BodyId body,
                                             const py::handle& value, const std::string& key, std::int32_t kind) {
  std::vector<std::int32_t> indices;
  forEachItem(value, [&](const py::handle& item) {
    if (!py::isinstance<PyName>(item))
      raiseScriptError(key + " takes names of faces or edges (as body.faces() gives them), not " +
                       py::repr(item).cast<std::string>() + ".");
    const auto& name = item.cast<const PyName&>().name;
    if (name.kind != kind) return;
    bool found = false;
    // Every match on `body` is appended, so one name may give several indices; matches on other
    // bodies are ignored.
    for (const auto& [onBody, index] : design.findSubshapes(name)) {
      if (onBody != body) continue;
      indices.push_back(index);
      found = true;
    }
    // A name with no match on this body still leaves one entry, -1, so it is not silently lost
    // from the list.
    if (!found) indices.push_back(-1);
  });
  return indices;
}

std::vector<std::int32_t> facesOnBody(const model::Design& design, model::BodyId body, const py::handle& value,
                                      const std::string& key) {
  return subshapeIndicesArg(design, body, value, key, static_cast<std::int32_t>(model::SubshapeKind::face));
}

model::EdgeQuery edgeFilterFrom(const model::Design& design, model::BodyId body, const py::dict& filters) {
  model::EdgeQuery query;
  for (auto [item, value] : filters) {
    // A None value is treated exactly as if the key were absent.
    if (value.is_none()) continue;
    const auto key = py::str(item).cast<std::string>();
    if (key == "curve") {
      query.curve = geom::CurveKind(nameFromTable(value.cast<std::string>(), curveKinds, "An edge's curve"));
    } else if (key == "direction") {
      query.direction = filterVector(vectorArg(value, "A direction"));
    } else if (key == "radius") {
      query.radius = filterLength(design, value);
    } else if (key == "length") {
      query.length = filterLength(design, value);
    } else if (key == "closed") {
      query.closed = value.cast<bool>();
    } else if (key == "free") {
      query.free = value.cast<bool>();
    } else if (key == "convexity") {
      query.convexity =
          model::Convexity(nameFromTable(value.cast<std::string>(), convexities, "An edge's convexity"));
    } else if (key == "on" || key == "between") {
      // on and between both append to the same face list. between then checks the total so far,
      // which includes faces already added by an earlier on and any -1 entries, e.g. on=A then
      // between=[B, C] gives three faces and is refused.
      for (auto face : facesOnBody(design, body, value, key)) query.faces.push_back(face);
      if (key == "between" && query.faces.size() != 2) raiseScriptError("between takes two faces.");
    } else if (readMadeByRoleOf(key, value, query)) {
    } else if (key == "nearest") {
      query.nearest = filterPoint(design, value);
    } else {
      raiseScriptError("edges() has no filter \"" + key +
                       "\" (it has: curve, direction, radius, length, closed, free, convexity, on, between, "
                       "made_by, role, of, nearest).");
    }
  }
  // Checked after the loop, so made_by may come before or after role and of in the dict.
  requireMadeBy(query, "feature.edges(role=...)");
  return query;
}

// Unlike edgeFilterFrom it takes no body, since none of its keys names faces that must be resolved
// to indices.
model::FaceQuery faceFilterFrom(const model::Design& design, const py::dict& filters) {
  model::FaceQuery query;
  for (auto [item, value] : filters) {
    if (value.is_none()) continue;
    const auto key = py::str(item).cast<std::string>();
    if (key == "surface") {
      query.surface = geom::SurfaceKind(nameFromTable(value.cast<std::string>(), surfaceKinds, "A face's surface"));
    } else if (key == "normal") {
      query.normal = filterVector(vectorArg(value, "A normal"));
    } else if (key == "axis") {
      query.axis = filterVector(vectorArg(value, "An axis"));
    } else if (key == "radius") {
      query.radius = filterLength(design, value);
    } else if (key == "inward") {
      query.inward = value.cast<bool>();
    } else if (readMadeByRoleOf(key, value, query)) {
    } else if (key == "nearest") {
      query.nearest = filterPoint(design, value);
    } else {
      raiseScriptError("faces() has no filter \"" + key +
                       "\" (it has: surface, normal, axis, radius, inward, made_by, role, of, nearest).");
    }
  }
  requireMadeBy(query, "feature.faces(role=...)");
  return query;
}

py::list PyFeature::faces(const std::string& role, const py::dict& filters) const {
  (void)feature();
  const auto& design = designOf(ref);
  // The filters are copied into a fresh dict, so the caller's dict is left unchanged. made_by is
  // refused because it is set here to this feature. role is added only when non-empty, so an empty
  // role means no role filter.
  py::dict own;
  for (auto [key, value] : filters) {
    if (py::str(key).cast<std::string>() == "made_by")
      raiseScriptError("A feature's faces() are the ones it made: made_by is the feature itself.");
    own[key] = value;
  }
  own["made_by"] = py::cast(*this);
  if (!role.empty()) own["role"] = role;
  const auto query = faceFilterFrom(design, own);

  std::vector<model::SubshapeName> found;
  // Collects matches from every body in every component, in that order, into one list.
  for (const auto& component : design.components)
    for (auto body : component.bodies)
      for (auto& name : design.findFaces(body, query)) found.push_back(std::move(name));
  // Each body keeps its own nearest; one is kept over them all.
  if (query.nearest && found.size() > 1) {
    // Keeps the index of the closest near point; entries without a near point are passed over, and
    // a tie keeps the earlier one. E.g. near distances 5, 2, 7 keep index 1.
    std::size_t kept = 0;
    for (std::size_t i = 1; i < found.size(); ++i) {
      if (!found[i].near || !found[kept].near) continue;
      if ((*found[i].near - *query.nearest).length() < (*found[kept].near - *query.nearest).length())
        kept = i;
    }
    // With nearest given, the result is cut down to a one-element list.
    found = {found[kept]};
  }
  return nameList(ref, found);
}

}  // namespace torv::kest::script
