/*
 * Record readers and writers for 3D faces, 3D polylines, meshes, modelled solids with their
 * surface data, 2D solids, polyface meshes, shapes and subdivision meshes. Each reader starts from
 * an entity with zero or default geometry and fills it from the members that are present. Where
 * the code checks the shape of a member, malformed elements are passed over instead of failing.
 * Each writer casts the entity to its kind and writes its members, a few only when they differ
 * from the reader's default. Points with Z use {"x","y","z"} objects for faces, 3D polylines and
 * meshes, but three-number arrays for polyfaces and subdivision meshes.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "native_entity_kinds.hpp"
#include "torv/engine/face3d.hpp"
#include "torv/engine/mesh_entities.hpp"
#include "torv/engine/polyline3d.hpp"
#include "torv/engine/shape.hpp"
#include "torv/engine/solid2d.hpp"
#include "torv/engine/solid3d.hpp"
#include "torv/engine/subd_mesh.hpp"
#include "torv/engine/surface_data.hpp"

namespace torv::engine::records {
namespace {

// A missing coordinate reads as 0 through the fallback of real.
math::Vector3 pointWithZ(const Json& object) {
  return {real(object, "x"), real(object, "y"), real(object, "z")};
}

Json pointWithZToJson(const math::Vector3& p) { return {{"x", p.x}, {"y", p.y}, {"z", p.z}}; }

// Every element must be a point object with Z; an absent member gives none.
std::vector<math::Vector3> pointsWithZ(const Json& record) {
  std::vector<math::Vector3> points;
  const auto found = record.find("vertices");
  if (found == record.end()) return points;
  for (const Json& element : *found) points.push_back(pointWithZ(element));
  return points;
}

Json pointsWithZToJson(const std::vector<math::Vector3>& points) {
  Json list = Json::array();
  for (const math::Vector3& p : points) list.push_back(pointWithZToJson(p));
  return list;
}

// Elements other than arrays of three entries are passed over.
std::vector<math::Vector3> vectorTriples(const Json& record, std::string_view key) {
  std::vector<math::Vector3> points;
  const auto found = record.find(key);
  // A missing or non-array member gives an empty list; inside a three-entry array, each entry must
  // convert to a double through jsonAs.
  if (found == record.end() || !found->is_array()) return points;
  for (const Json& e : *found)
    if (e.is_array() && e.size() == 3)
      points.push_back({jsonAs<double>(e[0], key), jsonAs<double>(e[1], key), jsonAs<double>(e[2], key)});
  return points;
}

Json vectorTriplesToJson(const std::vector<math::Vector3>& points) {
  Json list = Json::array();
  for (const math::Vector3& p : points) list.push_back(vectorToJson(p));
  return list;
}

// writeSolid3D indexes this array with the SolidKind value, so the order here is tied to the order
// of that enum.
constexpr const char* kSolidKindNames[] = {"Solid3D", "Body", "Region", "Surface"};

// Any name other than these three gives Solid3D.
SolidKind solidKindFromName(const std::string& name) {
  if (name == "Body") return SolidKind::Body;
  if (name == "Region") return SolidKind::Region;
  if (name == "Surface") return SolidKind::Surface;
  return SolidKind::Solid3D;
}

// Type and bits fall back to 0; the "data" text is base64 and is turned into bytes by
// base64Decode.
EmbeddedEntity curveFromJson(const Json& object) {
  EmbeddedEntity curve;
  curve.type = memberOr<std::int32_t>(object, "type", 0);
  curve.bits = memberOr<std::int32_t>(object, "bits", 0);
  curve.data = base64Decode(memberOr<std::string>(object, "data", ""));
  return curve;
}

// Every member is read whatever the layout asks for; a point or matrix of
// the wrong size keeps its default.
SurfaceField surfaceFieldFromJson(const Json& object) {
  SurfaceField field;
  field.i = memberOr<std::int32_t>(object, "i", 0);
  field.d = real(object, "d");
  readVectorMember(object, "p", field.p);
  const auto m = object.find("m");
  // The matrix is taken only as a flat array of exactly 16 numbers; 15 or 17 entries leave field.m
  // as constructed.
  if (m != object.end() && m->is_array() && m->size() == 16)
    for (std::size_t k = 0; k < 16; ++k) field.m[k] = jsonAs<double>((*m)[k], "m");
  const auto curves = object.find("curves");
  if (curves != object.end() && curves->is_array())
    for (const Json& curve : *curves) field.curves.push_back(curveFromJson(curve));
  return field;
}

// Only the member named by the layout place's value type is written, so the other members read by
// surfaceFieldFromJson are not carried over; Int and Bool both use "i". Curves leaves the switch
// and builds the list below, with each curve's bytes base64 encoded.
Json surfaceFieldToJson(const SurfaceField& field, SurfaceValueType kind) {
  switch (kind) {
    case SurfaceValueType::Int:
    case SurfaceValueType::Bool:
      return {{"i", field.i}};
    case SurfaceValueType::Real:
      return {{"d", field.d}};
    case SurfaceValueType::Point:
      return {{"p", vectorToJson(field.p)}};
    case SurfaceValueType::Matrix:
      return {{"m", field.m}};
    case SurfaceValueType::Curves:
      break;
  }
  Json curves = Json::array();
  for (const EmbeddedEntity& c : field.curves)
    curves.push_back({{"type", c.type}, {"bits", c.bits}, {"data", base64Encode(c.data)}});
  return {{"curves", std::move(curves)}};
}

// Fields are taken only when there is one for every place of the class's
// layout.
SurfaceData surfaceFromJson(const Json& object) {
  SurfaceData surface;
  // A missing "class" keeps className as constructed; u and v fall back to 6.
  surface.className = memberOr<std::string>(object, "class", surface.className);
  surface.u = memberOr<std::int32_t>(object, "u", 6);
  surface.v = memberOr<std::int32_t>(object, "v", 6);
  // The layout is looked up by the class name just read, so the count check below compares against
  // that class.
  const auto& layout = surfaceFieldLayout(surface.className);
  const auto fields = object.find("fields");
  // For example, a layout of 3 places with a 2-element "fields" array takes no fields at all, and
  // surface.fields stays empty.
  if (fields != object.end() && fields->is_array() && fields->size() == layout.size())
    for (const Json& field : *fields) surface.fields.push_back(surfaceFieldFromJson(field));
  return surface;
}

// At most the smaller of the field count and the layout size is written, each field in its place's
// value type; a shorter array than the layout is read back as no fields at all.
Json surfaceToJson(const SurfaceData& surface) {
  const auto& layout = surfaceFieldLayout(surface.className);
  Json fields = Json::array();
  for (std::size_t k = 0; k < surface.fields.size() && k < layout.size(); ++k)
    fields.push_back(surfaceFieldToJson(surface.fields[k], layout[k].valueType));
  return {{"class", surface.className}, {"u", surface.u}, {"v", surface.v}, {"fields", std::move(fields)}};
}

}  // namespace

// Three corners make a triangle: the fourth repeats the third. Two or fewer
// leave every corner at the origin.
std::unique_ptr<Entity> readFace3D(const Json& record) {
  // All four corners start at the origin.
  auto face = std::make_unique<Face3DEntity>(math::Vector3{}, math::Vector3{}, math::Vector3{}, math::Vector3{});
  const auto vertices = record.find("vertices");
  if (vertices != record.end() && vertices->size() > 2) {
    // More than four vertices are cut to the first four; for example five vertices fill corners 0
    // to 3 and the fifth is ignored.
    const std::size_t count = std::min<std::size_t>(vertices->size(), 4);
    for (std::size_t i = 0; i < count; ++i) face->setCorner(static_cast<int>(i), pointWithZ((*vertices)[i]));
    if (count == 3) face->setCorner(3, face->corners[2]);
  }
  face->edgeFlags = memberOr<std::int32_t>(record, "edgeFlags", 0);
  return face;
}

void writeFace3D(const Entity& entity, Json& record) {
  const auto& face = static_cast<const Face3DEntity&>(entity);
  // All four corners are always written, so a triangle read from three vertices comes back as four
  // with the last one repeated.
  record["vertices"] = pointsWithZToJson({face.corners.begin(), face.corners.end()});
  if (face.edgeFlags != 0) record["edgeFlags"] = face.edgeFlags;
}

std::unique_ptr<Entity> readPolyline3D(const Json& record) {
  // A missing "vertices" member gives an empty polyline, and "closed" defaults to false.
  return std::make_unique<Polyline3DEntity>(pointsWithZ(record), memberOr<bool>(record, "closed", false));
}

void writePolyline3D(const Entity& entity, Json& record) {
  const auto& polyline = static_cast<const Polyline3DEntity&>(entity);
  record["vertices"] = pointsWithZToJson(polyline.vertices);
  record["closed"] = polyline.closed;
}

// The counts are kept as written, whether or not the vertices fill them.
std::unique_ptr<Entity> readMesh(const Json& record) {
  return std::make_unique<MeshEntity>(memberOr<std::uint64_t>(record, "rows", 0),
                                      memberOr<std::uint64_t>(record, "cols", 0), pointsWithZ(record),
                                      memberOr<bool>(record, "closedM", false),
                                      memberOr<bool>(record, "closedN", false));
}

void writeMesh(const Entity& entity, Json& record) {
  const auto& mesh = static_cast<const MeshEntity&>(entity);
  // The rows and cols counts are written as held, independent of the number of vertices.
  record["rows"] = mesh.rows;
  record["cols"] = mesh.cols;
  record["closedM"] = mesh.closedM;
  record["closedN"] = mesh.closedN;
  record["vertices"] = pointsWithZToJson(mesh.vertices);
}

// Binary model data wins over text lines; lines the entity cannot turn
// into binary data stay lines and are written back as such.
std::unique_ptr<Entity> readSolid3D(const Json& record) {
  const std::string kindName = memberOr<std::string>(record, "kind", "Solid3D");
  std::vector<std::uint8_t> sab;
  std::vector<std::string> sat;
  const auto binary = record.find("sab");
  const auto text = record.find("sat");
  // "sab" counts only as a string; a non-string "sab" falls to "sat", and when neither fits, both
  // stay empty.
  if (binary != record.end() && binary->is_string()) {
    sab = base64Decode(binary->get<std::string>());
  } else if (text != record.end() && text->is_array()) {
    for (const Json& line : *text) sat.push_back(jsonAs<std::string>(line, "sat"));
  }
  const SolidKind kind = solidKindFromName(kindName);
  auto solid = std::make_unique<Solid3DEntity>(kind, std::move(sab), std::move(sat),
                                               memberOr<std::int32_t>(record, "modelerVersion", 1));
  const auto surface = record.find("surface");
  // Surface data is taken only when the raw kind text is exactly "Surface", the one name
  // solidKindFromName maps to that kind.
  if (kindName == "Surface" && surface != record.end() && surface->is_object())
    solid->setSurfaceData(surfaceFromJson(*surface));
  return solid;
}

void writeSolid3D(const Entity& entity, Json& record) {
  const auto& solid = static_cast<const Solid3DEntity&>(entity);
  const auto kind = static_cast<std::size_t>(solid.kind);
  // A kind outside the name table is written as "Solid3D".
  record["kind"] = kind < std::size(kSolidKindNames) ? kSolidKindNames[kind] : kSolidKindNames[0];
  record["modelerVersion"] = solid.modelerVersion;
  // When sab holds bytes, no sat lines are written even if the entity holds some; an empty sab
  // writes "sat", even as an empty list.
  if (!solid.sab.empty())
    record["sab"] = base64Encode(solid.sab);
  else
    record["sat"] = solid.sat;
  if (solid.kind == SolidKind::Surface) record["surface"] = surfaceToJson(solid.surface);
}

std::unique_ptr<Entity> readSolid2D(const Json& record) {
  auto solid = std::make_unique<Solid2DEntity>(math::Vector2{}, math::Vector2{}, math::Vector2{}, math::Vector2{});
  const auto corners = record.find("corners");
  if (corners != record.end() && corners->is_array())
    for (std::size_t i = 0; i < 4 && i < corners->size(); ++i) solid->corners[i] = xyOf((*corners)[i], "x", "y");
  solid->trace = memberOr<bool>(record, "trace", false);
  return solid;
}

void writeSolid2D(const Entity& entity, Json& record) {
  const auto& solid = static_cast<const Solid2DEntity&>(entity);
  // All four corners are always written, while trace is written only when set.
  record["corners"] = pointObjectList({solid.corners.begin(), solid.corners.end()});
  if (solid.trace) record["trace"] = true;
}

// Faces of any other size than four numbers are passed over.
std::unique_ptr<Entity> readPolyface(const Json& record) {
  std::vector<PolyfaceFace> faces;
  const auto list = record.find("faces");
  if (list != record.end() && list->is_array())
    for (const Json& f : *list)
      if (f.is_array() && f.size() == 4)
        faces.push_back({jsonAs<std::int32_t>(f[0], "faces"), jsonAs<std::int32_t>(f[1], "faces"),
                         jsonAs<std::int32_t>(f[2], "faces"), jsonAs<std::int32_t>(f[3], "faces")});
  // Vertices here are number triples, unlike the point objects of faces and meshes; face indices
  // are not checked against the vertex count.
  return std::make_unique<PolyfaceEntity>(vectorTriples(record, "vertices"), std::move(faces));
}

void writePolyface(const Entity& entity, Json& record) {
  const auto& polyface = static_cast<const PolyfaceEntity&>(entity);
  record["vertices"] = vectorTriplesToJson(polyface.vertices);
  Json faces = Json::array();
  for (const PolyfaceFace& f : polyface.faces) faces.push_back(f);
  record["faces"] = std::move(faces);
}

// The strokes are found once the whole drawing is loaded.
std::unique_ptr<Entity> readShape(const Json& record) {
  // Size and widthFactor default to 1, while position, rotation and oblique default to 0.
  const double size = real(record, "size", 1.0);
  std::string name = memberOr<std::string>(record, "name", "");
  const double y = real(record, "y");
  const double x = real(record, "x");
  auto shape = std::make_unique<ShapeEntity>(math::Vector2{x, y}, std::move(name), size);
  shape->number = memberOr<std::int32_t>(record, "number", 0);
  shape->file = memberOr<std::string>(record, "file", "");
  shape->rotation = real(record, "rotation");
  shape->widthFactor = real(record, "widthFactor", 1.0);
  shape->oblique = real(record, "oblique");
  return shape;
}

void writeShape(const Entity& entity, Json& record) {
  const auto& shape = static_cast<const ShapeEntity&>(entity);
  // Every member is written, defaults included.
  record["x"] = shape.position.x;
  record["y"] = shape.position.y;
  record["name"] = shape.name;
  record["number"] = shape.number;
  record["file"] = shape.file;
  record["size"] = shape.size;
  record["rotation"] = shape.rotation;
  record["widthFactor"] = shape.widthFactor;
  record["oblique"] = shape.oblique;
}

// Face indices are kept as read; what names a missing vertex is skipped
// by the mesh's own operations.
std::unique_ptr<Entity> readSubDMesh(const Json& record) {
  SubDMeshData data;
  data.vertices = vectorTriples(record, "vertices");
  const auto faces = record.find("faces");
  if (faces != record.end() && faces->is_array())
    for (const Json& face : *faces) {
      // Non-array faces are skipped, but an index array of any length is kept, an empty one
      // included; edges are taken only as pairs.
      if (!face.is_array()) continue;
      std::vector<std::int32_t> indices;
      for (const Json& index : face) indices.push_back(jsonAs<std::int32_t>(index, "faces"));
      data.faces.push_back(std::move(indices));
    }
  const auto edges = record.find("edges");
  if (edges != record.end() && edges->is_array())
    for (const Json& edge : *edges)
      if (edge.is_array() && edge.size() == 2)
        data.edges.emplace_back(jsonAs<std::int32_t>(edge[0], "edges"), jsonAs<std::int32_t>(edge[1], "edges"));
  const auto creases = record.find("creases");
  // Every crease must convert to a double through jsonAs.
  if (creases != record.end() && creases->is_array()) data.creases = realList(*creases, "creases");
  data.level = memberOr<std::int32_t>(record, "level", 0);
  auto mesh = std::make_unique<SubDMeshEntity>(std::move(data));
  mesh->blendCrease = memberOr<bool>(record, "blendCrease", false);
  // Version defaults to 2; writeSubDMesh leaves it out when it is 2, and leaves blendCrease out
  // when it is false.
  mesh->version = memberOr<std::int32_t>(record, "version", 2);
  return mesh;
}

void writeSubDMesh(const Entity& entity, Json& record) {
  const auto& mesh = static_cast<const SubDMeshEntity&>(entity);
  record["vertices"] = vectorTriplesToJson(mesh.data.vertices);
  // Faces go out as arrays of indices, the form the reader takes in.
  record["faces"] = mesh.data.faces;
  Json edges = Json::array();
  for (const auto& [a, b] : mesh.data.edges) edges.push_back(Json::array({a, b}));
  record["edges"] = std::move(edges);
  record["creases"] = mesh.data.creases;
  record["level"] = mesh.data.level;
  if (mesh.blendCrease) record["blendCrease"] = true;
  if (mesh.version != 2) record["version"] = mesh.version;
}

}  // namespace torv::engine::records
