/*
 * Writes the design as a 3MF package: a zip holding a content-types part, a relationships part and
 * one 3D model document. Package builds the model text in two passes that must run in order.
 * First, addBodies tessellates each non-empty body into a mesh object with its own vertex list and
 * a base-material colour, recording the object id per body. Then componentObject walks the
 * component tree from the root, writing a components object for each component that holds meshed
 * bodies or meshed children. modelDocument joins the colour list, mesh objects and component
 * objects under one build item, and export3mf validates options, zips the parts and replaces the
 * target file.
 */
#include "torv/interop/threemf_export.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/core/platform.hpp"
#include "torv/core/xml_text.hpp"
#include "torv/geom/tessellation.hpp"
#include "torv/interop/unit_scale.hpp"
#include "torv/model/design.hpp"
#include "torv/model/design_file.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
using core::refused;
using model::BodyId;
using model::ComponentId;
using model::Design;

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::uint32_t kDefaultColour = 0xAEB8C6;

// Maps only the five short unit names to the words the model's unit attribute uses. "inch" and
// "foot", which unitScale also accepts, give nullopt here and are therefore refused by export3mf.
std::optional<std::string_view> modelUnit(std::string_view unit) {
  constexpr std::pair<std::string_view, std::string_view> kUnits[] = {
      {"mm", "millimeter"}, {"cm", "centimeter"}, {"m", "meter"}, {"in", "inch"}, {"ft", "foot"}};
  for (const auto& [name, word] : kUnits) {
    if (name == unit) return word;
  }
  return std::nullopt;
}

// "%.9g" without the locale, with dust below 1e-12 written as 0.
std::string lengthText(double value) { return core::generalText(std::fabs(value) < 1e-12 ? 0.0 : value, 9); }

std::string transformText(const math::Matrix4& m, double scale) {
  std::string out;
  for (int i = 0; i < 12; ++i) {
    const int column = i / 3, row = i % 3;
    const double value = column < 3 ? m.at(row, column) : m.m[std::size_t(12 + row)] * scale;
    if (i > 0) out += ' ';
    out += lengthText(value);
  }
  return out;
}

// Writes the low 24 bits as six uppercase hex digits, highest first, so 0xAEB8C6 becomes "AEB8C6";
// any higher byte is dropped.
std::string colourText(std::uint32_t colour) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int shift = 20; shift >= 0; shift -= 4) out += kDigits[(colour >> shift) & 0xF];
  return out;
}

std::string number(std::int64_t value) { return core::integerText(value); }

class Package {
 public:
  Package(const Design& design, const MeshOptions& options, double scale)
      : design_(design), options_(options), scale_(scale) {}

  // Meshes the bodies of every component, placed or not. Bodies with no record or an empty shape
  // are skipped, and the first meshing error stops the pass.
  core::Result<bool> addBodies() {
    for (ComponentId id : design_.componentIds()) {
      for (BodyId bodyId : design_.findComponent(id)->bodies) {
        const model::DesignBody* body = design_.findBody(bodyId);
        if (body == nullptr || body->shape.isEmpty()) continue;
        auto added = addBody(*body);
        if (core::isError(added)) return added;
      }
    }
    return true;
  }

  // Returns the object id for a component, or 0 when neither its bodies nor any placed child
  // produced an object. Results are memoised in components_, so a component placed twice is
  // written once and referenced twice. A child's object text is appended before its parent's
  // because the recursion returns first. Own bodies use a default transform; children use their
  // occurrence transform.
  std::int64_t componentObject(ComponentId id) {
    if (const auto known = components_.find(id); known != components_.end()) return known->second;
    const model::Component* component = design_.findComponent(id);
    std::vector<std::pair<std::int64_t, math::Matrix4>> entries;
    for (BodyId body : component->bodies) {
      if (const auto object = bodies_.find(body); object != bodies_.end()) entries.emplace_back(object->second, math::Matrix4{});
    }
    for (model::OccurrenceId placed : component->occurrences) {
      const model::Occurrence* occurrence = design_.findOccurrence(placed);
      if (occurrence == nullptr) continue;
      if (const std::int64_t child = componentObject(occurrence->component); child > 0) {
        entries.emplace_back(child, occurrence->transform);
      }
    }
    // Memoising 0 as well keeps empty subtrees from being walked again.
    if (entries.empty()) return components_[id] = 0;
    const std::int64_t objectId = nextId_++;
    componentObjects_ += "  <object id=\"" + number(objectId) + "\" type=\"model\" name=\"" +
                         core::xmlText(component->name) + "\">\n   <components>\n";
    for (const auto& [object, transform] : entries) {
      componentObjects_ += "    <component objectid=\"" + number(object) + "\" transform=\"" +
                           transformText(transform, scale_) + "\"/>\n";
    }
    componentObjects_ += "   </components>\n  </object>\n";
    return components_[id] = objectId;
  }

  // Only meaningful after addBodies and componentObject have filled the text buffers; item is the
  // object id from componentObject(root). Base materials get group id 1, matching pid="1" on each
  // mesh object.
  [[nodiscard]] std::string modelDocument(std::string_view unit, std::int64_t item) const {
    std::string out(kDeclaration);
    out += "<model unit=\"" + std::string(unit) +
           "\" xml:lang=\"en-US\" xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n";
    out += " <metadata name=\"Application\">Quorvane</metadata>\n";
    out += " <metadata name=\"Title\">" + core::xmlText(design_.findComponent(design_.root)->name) + "</metadata>\n";
    out += " <resources>\n  <basematerials id=\"1\">\n" + bases_ + "  </basematerials>\n";
    out += meshObjects_ + componentObjects_;
    out += " </resources>\n <build>\n  <item objectid=\"" + number(item) + "\"/>\n </build>\n</model>\n";
    return out;
  }

  // Running totals of written triangles and meshed bodies; export3mf copies it into its result.
  MeshExportReport report;

 private:
  // A colour set on the body wins over its material's colour; with neither, the fixed default is
  // used.
  std::uint32_t colourOf(const model::DesignBody& body) const {
    if (body.look.rgb) return *body.look.rgb;
    if (const model::Material* material = design_.findMaterial(design_.materialOfBody(body.id))) {
      return material->colour;
    }
    return kDefaultColour;
  }

  // Each distinct colour gets one <base> line, and its index is its position in that list, which
  // mesh objects use as pindex. A repeated colour returns the first index.
  std::int64_t baseMaterialIndex(std::uint32_t colour) {
    if (const auto known = colours_.find(colour); known != colours_.end()) return known->second;
    const auto index = static_cast<std::int64_t>(colours_.size());
    colours_.emplace(colour, index);
    bases_ += "   <base name=\"" + colourText(colour) + "\" displaycolor=\"#" + colourText(colour) + "FF\"/>\n";
    return index;
  }

  // Points meet exactly; -0.0 is made +0.0 first so that equal points share one vertex.
  std::int64_t vertexIndex(math::Vector3 p) {
    // Keys are the unscaled coordinates. Indices count up from 0 within the current body because
    // addBody clears the map before each mesh.
    const std::array<double, 3> key{p.x + 0.0, p.y + 0.0, p.z + 0.0};
    if (const auto known = vertices_.find(key); known != vertices_.end()) return known->second;
    const auto index = static_cast<std::int64_t>(vertices_.size());
    vertices_.emplace(key, index);
    // Coordinates are scaled into the export unit only when written.
    vertexLines_ += "     <vertex x=\"" + lengthText(p.x * scale_) + "\" y=\"" + lengthText(p.y * scale_) + "\" z=\"" +
                    lengthText(p.z * scale_) + "\"/>\n";
    return index;
  }

  core::Result<bool> addBody(const model::DesignBody& body) {
    geom::TessellationOptions tessellation;
    // A deviation of 0 stays 0, which the validation message calls automatic. The angle goes from
    // degrees to radians, so 90 becomes pi/2.
    tessellation.deflection = options_.deviation > 0 ? options_.deviation : 0;
    tessellation.relativeDeflection = 0.001;
    tessellation.angle = options_.angle * std::numbers::pi / 180;
    tessellation.copyShape = true;
    tessellation.flatAngle = 0;
    auto mesh = geom::tessellateBody(body.shape, tessellation);
    if (core::isError(mesh)) return refused(core::quoted(body.name) + " cannot be meshed: " + core::errorOf(mesh).message);
    const std::int64_t base = baseMaterialIndex(colourOf(body));
    // Each mesh object has its own vertex list, so the vertex map and text restart for every body.
    vertices_.clear();
    vertexLines_.clear();
    std::string triangles;
    std::uint64_t written = 0;
    for (const geom::FaceTriangles& face : core::valueOf(mesh).faces) {
      // triangles holds three point indices per triangle; i + 2 < size stops before any incomplete
      // trailing triple.
      for (std::size_t i = 0; i + 2 < face.triangles.size(); i += 3) {
        std::array<std::int64_t, 3> v{};
        for (std::size_t k = 0; k < 3; ++k) v[k] = vertexIndex(face.points.at(std::size_t(face.triangles[i + k])));
        // Merging exact duplicates can collapse a triangle onto two or one vertex; such triangles
        // have no area and are left out.
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) continue;
        triangles += "     <triangle v1=\"" + number(v[0]) + "\" v2=\"" + number(v[1]) + "\" v3=\"" + number(v[2]) + "\"/>\n";
        ++written;
      }
    }
    // A body that yields no triangle gets no object and no bodies_ entry, so componentObject
    // leaves it out as well.
    if (written == 0) return true;
    const std::int64_t objectId = nextId_++;
    bodies_.emplace(body.id, objectId);
    meshObjects_ += "  <object id=\"" + number(objectId) + "\" type=\"model\" name=\"" + core::xmlText(body.name) +
                    "\" pid=\"1\" pindex=\"" + number(base) + "\">\n   <mesh>\n    <vertices>\n" + vertexLines_ +
                    "    </vertices>\n    <triangles>\n" + triangles + "    </triangles>\n   </mesh>\n  </object>\n";
    report.triangles += written;
    report.bodies += 1;
    return true;
  }

  const Design& design_;
  const MeshOptions& options_;
  double scale_;
  std::map<std::uint32_t, std::int64_t> colours_;
  std::unordered_map<BodyId, std::int64_t> bodies_;
  std::unordered_map<ComponentId, std::int64_t> components_;
  std::int64_t nextId_ = 2;  // 1 is the base materials group
  std::string bases_, meshObjects_, componentObjects_;
  // Keyed on exact coordinates, ordered by std::array's lexicographic comparison.
  std::map<std::array<double, 3>, std::int64_t> vertices_;
  std::string vertexLines_;
};

std::string contentTypes() {
  return std::string(kDeclaration) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
         " <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
         " <Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
         "</Types>\n";
}

std::string relationships() {
  return std::string(kDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
         " <Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
         "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
         "</Relationships>\n";
}

}  // namespace

core::Result<MeshExportReport> export3mf(const Design& design, const fs::path& path, const MeshOptions& options) {
  // The unit must pass modelUnit first; unitScale is only asked for its millimetres once the name
  // has a model word.
  const std::optional<std::string_view> unit = modelUnit(options.unit);
  const std::optional<double> millimetres = unit ? unitScale(options.unit) : std::nullopt;
  if (!millimetres) {
    return refused(core::quoted(options.unit) + " is not a unit a mesh is written in (mm, cm, m, in, ft).");
  }
  // Written so that NaN fails too: a NaN deviation would otherwise pass as automatic.
  if (!(options.deviation >= 0) || !std::isfinite(options.deviation) || !(options.angle > 0 && options.angle <= 90)) {
    return refused("A mesh's deviation is 0 (automatic) or more, and its angle more than 0 and at most 90 degrees.");
  }
  // Design lengths are scaled by one over the unit's millimetres: with "cm" the scale is 0.1, so a
  // 10 mm cube is written with side 1.
  Package package(design, options, 1 / *millimetres);
  if (auto added = package.addBodies(); core::isError(added)) return core::errorOf(added);
  // Bodies only in components the root does not place give no build item.
  const std::int64_t item = package.report.bodies > 0 ? package.componentObject(design.root) : 0;
  // Zero means either that no body produced triangles or that none is reachable from the root.
  if (item == 0) return refused("There is nothing to export: the design has no body.");

  const std::string where = core::platform::pathText(path);
  model::ZipWriter zip;
  zip.add("[Content_Types].xml", contentTypes());
  zip.add("_rels/.rels", relationships());
  // The model part's path matches the Target written in relationships().
  zip.add("3D/3dmodel.model", package.modelDocument(*unit, item));
  const auto bytes = zip.finish();
  if (!bytes) return core::Error(core::code::writeFailed, "The 3MF file " + where + " could not be written.");
  // replaceWhole is given the bytes and a ".part" suffix; a failure it returns names the step that
  // went wrong.
  const auto failure = core::platform::replaceWhole(
      path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), ".part");
  if (failure) {
    // Only a failure at the move step adds the system error's text to the message.
    if (failure->step != core::platform::WriteFailure::move) {
      return core::Error(core::code::writeFailed, "The 3MF file " + where + " could not be written.");
    }
    return core::Error(core::code::writeFailed, "The 3MF file " + where + " could not be written: " +
                                                    std::generic_category().message(failure->error));
  }
  MeshExportReport report = package.report;
  report.files = {path};
  return report;
}

}  // namespace torv::kest::interop
