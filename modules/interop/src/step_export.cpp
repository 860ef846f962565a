/*
 * Writes a design as STEP, either as one file or as one file per component in a folder, and as
 * IGES. buildModel collects the components reachable from a top component breadth first. It makes
 * each shaped body one part, in the file's unit and with its face colours, then one assembly per
 * component whose children are its part nodes and its placed components. A top with no placements
 * yields only part nodes as roots. The unit and emptiness checks run before anything is built, and
 * the public entry points run inside caughtAtEdge so that thrown failures come back as kernel
 * errors.
 */
#include "torv/interop/step_export.hpp"

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "exchange_edge.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/scale.hpp"
#include "torv/geom/step.hpp"
#include "torv/interop/unit_scale.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
namespace step = geom::step;
using core::refused;
using model::BodyId;
using model::ComponentId;
using model::Design;

constexpr const char* kNothingToExport = "There is nothing to export: the design has no body.";

// Millimetres are written as they stand; any other unit rebuilds the shape.
constexpr double kSameUnit = 1e-15;

using PartIndex = std::unordered_map<BodyId, std::int32_t>;

// True only for a body that exists and has a non-empty shape.
bool hasShape(const Design& design, BodyId id) {
  const model::DesignBody* body = design.findBody(id);
  return body != nullptr && !body->shape.isEmpty();
}

// Looks only at the component's own bodies, not at the components placed in it.
bool holdsBodyWithShape(const Design& design, const model::Component& component) {
  for (BodyId id : component.bodies) {
    if (hasShape(design, id)) return true;
  }
  return false;
}

// Distinct shaped bodies across every component, placed or not; a body listed twice counts once.
std::int32_t bodiesWithShape(const Design& design) {
  std::unordered_set<BodyId> counted;
  for (const model::Component& component : design.components) {
    for (BodyId id : component.bodies) {
      if (hasShape(design, id)) counted.insert(id);
    }
  }
  return static_cast<std::int32_t>(counted.size());
}

// Here part and assembly are indices into model.parts and model.assemblies, with -1 for the kind
// the node is not.
step::Instance node(std::int32_t part, std::int32_t assembly, const math::Matrix4& placement, std::string name) {
  step::Instance made;
  made.part = part;
  made.assembly = assembly;
  made.placement = placement;
  made.name = std::move(name);
  return made;
}

// The body's shape as written: in the file's unit, its face tags holding
// only the colours of the faces' own appearances.
core::Result<geom::Body> withFaceLooks(const Design& design, BodyId id, double factor, std::int32_t& coloredFaces) {
  // Callers pass only bodies that hasShape accepted, so the lookup is not checked here.
  const model::DesignBody& body = *design.findBody(id);
  geom::Body shape = body.shape;
  // A factor within 1e-15 of 1 (mm) keeps the shape; cm gives 0.1, scaled about the origin.
  if (std::fabs(factor - 1) > kSameUnit) {
    auto scaled = geom::scaleBodyTraced(shape, {0, 0, 0}, {factor, factor, factor});
    if (core::isError(scaled)) {
      return refused(core::quoted(body.name) + " cannot be written in that unit: " + core::errorOf(scaled).message);
    }
    shape = core::valueOf(scaled).body;
  }
  const int faces = shape.faceCount();
  // One tag per face, each left empty (no colour) unless an appearance sets it; a negative face
  // count gives no tags.
  std::vector<geom::SubshapeTag> tags(static_cast<std::size_t>(std::max(faces, 0)));
  for (const model::FaceAppearance& face : design.faceAppearances(id)) {
    // Appearances with no colour, or with a face index outside 0 to faces-1, are skipped and not
    // counted.
    if (!face.look.rgb || face.face < 0 || face.face >= faces) continue;
    tags[static_cast<std::size_t>(face.face)] = geom::SubshapeColor{0, face.look.rgb};
    // Accumulates across bodies, so the report holds every coloured face written.
    ++coloredFaces;
  }
  // A list without a colour is stored as none.
  return shape.withFaceTags(std::move(tags));
}

// `top` and every component placed in it at any depth, each once, breadth
// first in the order the components list their occurrences.
std::vector<ComponentId> componentOrder(const Design& design, ComponentId top) {
  // A component placed many times is queued each time but ordered once, and the seen set also ends
  // the walk on a placement cycle.
  std::vector<ComponentId> order;
  std::vector<ComponentId> work{top};
  std::unordered_set<ComponentId> seen;
  // Indexed, not iterated: the list grows while it is walked.
  for (std::size_t i = 0; i < work.size(); ++i) {
    const ComponentId id = work[i];
    const model::Component* component = design.findComponent(id);
    // An unknown component is skipped, so an unknown top gives an empty order.
    if (component == nullptr || !seen.insert(id).second) continue;
    order.push_back(id);
    for (model::OccurrenceId placed : component->occurrences) {
      if (const model::Occurrence* occurrence = design.findOccurrence(placed)) work.push_back(occurrence->component);
    }
  }
  return order;
}

// One node per body of the component that became a part, in its body order.
std::vector<step::Instance> partNodes(const Design& design, const model::Component& component,
                                      const PartIndex& partOf) {
  // Bodies without a part, those with no shape, give no node.
  std::vector<step::Instance> nodes;
  for (BodyId id : component.bodies) {
    const auto found = partOf.find(id);
    if (found != partOf.end()) nodes.push_back(node(found->second, -1, {}, design.findBody(id)->name));
  }
  return nodes;
}

// Each shaped body becomes a part once, at the first component in order that lists it; partOf maps
// it to its index in model.parts. The first body that cannot be scaled stops the whole model.
core::Result<bool> addParts(const Design& design, const std::vector<ComponentId>& order, double factor,
                            StepExportReport& report, step::Model& model, PartIndex& partOf) {
  for (ComponentId id : order) {
    for (BodyId bodyId : design.findComponent(id)->bodies) {
      if (!hasShape(design, bodyId) || partOf.count(bodyId) != 0) continue;
      auto shape = withFaceLooks(design, bodyId, factor, report.colored_faces);
      if (core::isError(shape)) return core::errorOf(shape);
      const model::DesignBody& body = *design.findBody(bodyId);
      partOf.emplace(bodyId, static_cast<std::int32_t>(model.parts.size()));
      model.parts.push_back({body.name, core::valueOf(shape), body.look.rgb});
    }
  }
  return true;
}

// A body is one part however often it is placed, a component one assembly.
core::Result<step::Model> buildModel(const Design& design, ComponentId top, double factor, StepExportReport& report) {
  step::Model model;
  const std::vector<ComponentId> order = componentOrder(design, top);
  // An unknown top gives an empty model with no roots.
  if (order.empty()) return model;
  PartIndex partOf;
  auto parts = addParts(design, order, factor, report, model, partOf);
  if (core::isError(parts)) return core::errorOf(parts);
  report.bodies += static_cast<std::int32_t>(model.parts.size());

  const model::Component& topComponent = *design.findComponent(top);
  // With nothing placed in the top, no assembly is written: the roots are the top's part nodes.
  if (topComponent.occurrences.empty()) {
    model.roots = partNodes(design, topComponent, partOf);
    return model;
  }
  // Assembly i belongs to order[i]; the loop below fills model.assemblies[i] by that same index.
  std::unordered_map<ComponentId, std::int32_t> assemblyOf;
  for (ComponentId id : order) {
    assemblyOf.emplace(id, static_cast<std::int32_t>(model.assemblies.size()));
    model.assemblies.push_back({design.findComponent(id)->name, {}});
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    const model::Component& component = *design.findComponent(order[i]);
    std::vector<step::Instance> children = partNodes(design, component, partOf);
    for (model::OccurrenceId placed : component.occurrences) {
      const model::Occurrence* occurrence = design.findOccurrence(placed);
      // Occurrences that are missing, or whose component did not enter the order, are skipped.
      const auto child = occurrence != nullptr ? assemblyOf.find(occurrence->component) : assemblyOf.end();
      if (child == assemblyOf.end()) continue;
      math::Matrix4 placement = occurrence->transform;
      // Only elements 12 to 14, the offset, are scaled: a 100 mm offset written in cm becomes 10.
      for (int k = 12; k < 15; ++k) placement.m[static_cast<std::size_t>(k)] *= factor;
      children.push_back(node(-1, child->second, placement, occurrence->name));
    }
    model.assemblies[i].components = std::move(children);
  }
  // The only root is the top's assembly; every other component hangs below it.
  model.roots.push_back(node(-1, assemblyOf.at(top), {}, topComponent.name));
  report.assemblies += static_cast<std::int32_t>(model.assemblies.size());
  return model;
}

// Reserved characters and control bytes become "_"; trailing blanks and full
// stops go. Bytes from 0x80 pass, so UTF-8 names stay whole.
std::string safeFileName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  }
  while (!safe.empty() && (safe.back() == ' ' || safe.back() == '.')) safe.pop_back();
  // A name that is empty after cleaning, such as "..", becomes "Component".
  return safe.empty() ? "Component" : safe;
}

// Compared byte for byte: the names are those of files on a file system that
// tells letter cases apart.
std::string uniqueFileName(const std::string& componentName, std::set<std::string>& used) {
  // Two components named "Frame" give "Frame" and "Frame (2)"; if "Frame (2)" is already taken,
  // the second gets "Frame (3)".
  std::string name = safeFileName(componentName);
  // " (n)" survives safeFileName, so each n gives a new name.
  for (int n = 2; used.count(name) != 0; ++n) name = safeFileName(componentName + " (" + std::to_string(n) + ")");
  used.insert(name);
  return name;
}

// Any writer error becomes kFileFailed, with the target path and the writer's message.
core::Result<bool> writeStep(const fs::path& file, const step::Model& model, const step::WriteOptions& options) {
  auto written = step::write(file, model, options);
  if (core::isError(written)) {
    return core::Error(kFileFailed, "The STEP file could not be written to " + core::platform::pathText(file) + ": " +
                                        core::errorOf(written).message);
  }
  return true;
}

// The whole design from its root, in one file at path.
core::Result<StepExportReport> exportOneFile(const Design& design, const fs::path& path, double factor,
                                             const step::WriteOptions& options) {
  StepExportReport report;
  auto model = buildModel(design, design.root, factor, report);
  if (core::isError(model)) return core::errorOf(model);
  auto written = writeStep(path, core::valueOf(model), options);
  if (core::isError(written)) return core::errorOf(written);
  report.files.push_back(path);
  return report;
}

core::Result<StepExportReport> exportPerComponent(const Design& design, const fs::path& folder, double factor,
                                                  const step::WriteOptions& options) {
  std::error_code ignored;
  // Errors are ignored here; the is_directory check below decides.
  fs::create_directories(folder, ignored);
  // Any failure to find the folder, not only its absence, is a folder that
  // could not be made.
  std::error_code failed;
  // An existing folder passes.
  if (!fs::is_directory(folder, failed)) {
    return core::Error(kFileFailed, "The folder " + core::platform::pathText(folder) + " cannot be made.");
  }
  StepExportReport total;
  std::set<std::string> used;
  // Every component of the design, placed or not, can become a file.
  for (const model::Component& component : design.components) {
    // A component with nothing placed in it and no shaped body takes no file name.
    if (component.occurrences.empty() && !holdsBodyWithShape(design, component)) continue;
    const std::string name = uniqueFileName(component.name, used);
    StepExportReport own;
    auto model = buildModel(design, component.id, factor, own);
    if (core::isError(model)) return core::errorOf(model);
    // The name stays taken, so that the files do not depend on which
    // components hold bodies.
    if (core::valueOf(model).parts.empty()) continue;
    const fs::path file = folder / (name + ".step");
    auto written = writeStep(file, core::valueOf(model), options);
    if (core::isError(written)) return core::errorOf(written);
    total.files.push_back(file);
    // These are summed per file, so a body shown in several files counts its faces and assemblies
    // each time.
    total.colored_faces += own.colored_faces;
    total.assemblies += own.assemblies;
  }
  // Counted once for the whole design rather than summed, because a body can appear in several
  // files.
  total.bodies = bodiesWithShape(design);
  return total;
}

// Checks the unit and that some body has a shape, then writes in the unit chosen: shapes are
// scaled by 1 over its millimetres, and the writer is given the millimetres themselves.
core::Result<StepExportReport> writeDesignAsStep(const Design& design, const fs::path& path,
                                                 const StepExportOptions& options) {
  const std::optional<double> millimetres = unitScale(options.unit);
  if (!millimetres) {
    return refused(core::quoted(options.unit) + " is not a unit a STEP file is written in (mm, cm, m, in, ft).");
  }
  if (bodiesWithShape(design) == 0) return refused(kNothingToExport);
  const double factor = 1 / *millimetres;
  // The schema enum is passed as its integer value.
  const step::WriteOptions write{static_cast<std::int32_t>(options.schema), *millimetres};
  if (options.per_component) return exportPerComponent(design, path, factor, write);
  return exportOneFile(design, path, factor, write);
}

// One IGES file from the root, built the same way as STEP; the writer takes the brep option and
// the unit's millimetres.
core::Result<StepExportReport> writeDesignAsIges(const Design& design, const fs::path& path,
                                                 const IgesExportOptions& options) {
  const std::optional<double> millimetres = unitScale(options.unit);
  if (!millimetres) {
    return refused(core::quoted(options.unit) + " is not a unit an IGES file is written in (mm, cm, m, in, ft).");
  }
  if (bodiesWithShape(design) == 0) return refused(kNothingToExport);
  StepExportReport report;
  auto model = buildModel(design, design.root, 1 / *millimetres, report);
  if (core::isError(model)) return core::errorOf(model);
  // IGES has no assemblies: the writer puts each body where the nodes place it.
  auto written = geom::iges::write(path, core::valueOf(model), {options.brep, *millimetres});
  if (core::isError(written)) {
    return core::Error(kFileFailed, "The IGES file could not be written to " + core::platform::pathText(path) + ": " +
                                        core::errorOf(written).message);
  }
  report.files.push_back(path);
  return report;
}

}  // namespace

// Every failure that a STEP export throws is turned into a "STEP export" kernel error.
core::Result<StepExportReport> exportStep(const Design& design, const fs::path& path,
                                          const StepExportOptions& options) {
  return caughtAtEdge<StepExportReport>("STEP export", [&] { return writeDesignAsStep(design, path, options); });
}

// The same as exportStep, reporting thrown failures as an "IGES export" kernel error.
core::Result<StepExportReport> exportIges(const Design& design, const fs::path& path,
                                          const IgesExportOptions& options) {
  return caughtAtEdge<StepExportReport>("IGES export", [&] { return writeDesignAsIges(design, path, options); });
}

}  // namespace torv::kest::interop
