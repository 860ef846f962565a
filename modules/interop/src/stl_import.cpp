/*
 * Imports an STL file as a design body, either as the whole content of an empty design (importStl)
 * or as a new component under a chosen parent (importStlInto). Both open an undo transaction and
 * call bodyFrom. bodyFrom checks the unit, reads the file, scales its triangles to millimetres and
 * sews them into a polyhedral body. On any failure the transaction is cancelled, so nothing is
 * left half-added. The returned report carries the new body, its component, face and
 * skipped-triangle counts, whether the mesh closed, and readable warnings.
 */
#include "torv/interop/stl_import.hpp"

#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/polyhedral_body.hpp"
#include "torv/interop/stl_file.hpp"
#include "torv/interop/unit_scale.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
using core::refused;
using model::ComponentId;
using model::Design;

std::string stemOf(const fs::path& path) { return core::platform::pathText(path.stem()); }
std::string fileNameOf(const fs::path& path) { return core::platform::pathText(path.filename()); }

// Multiplies every corner by the unit's millimetres per unit, so a corner at (1, 0, 2) read in
// inches becomes (25.4, 0, 50.8); the file's stored normals are not carried over.
std::vector<geom::MeshTriangle> millimetreTriangles(const StlData& data, double millimetres) {
  std::vector<geom::MeshTriangle> triangles;
  triangles.reserve(data.triangles.size());
  for (const StlTriangle& t : data.triangles) {
    geom::MeshTriangle corners;
    for (std::size_t k = 0; k < 3; ++k) corners[k] = t.corners[k] * millimetres;
    triangles.push_back(corners);
  }
  return triangles;
}

// Turns the sewing report into user-facing warnings: one when edges stay open and one when
// zero-area triangles were dropped. A closed mesh with nothing skipped gives none.
std::vector<std::string> warningsOf(const geom::PolyhedronReport& made) {
  std::vector<std::string> warnings;
  if (!made.solid) {
    warnings.push_back("the mesh does not close (" + core::integerText(std::int64_t(made.openEdges)) +
                       " open edges): it is a surface, with no volume");
  }
  if (made.skipped > 0) {
    warnings.push_back(core::integerText(std::int64_t(made.skipped)) + " triangles with no area were left out");
  }
  return warnings;
}

// Reads the file and adds its body to `component`; the callers hold the undo step.
core::Result<StlImportReport> bodyFrom(Design& design, ComponentId component, const fs::path& path,
                                       const StlImportOptions& options) {
  // Checked before the file is opened, so an unknown unit is refused without any read.
  const std::optional<double> millimetres = unitScale(options.unit);
  if (!millimetres) {
    return refused(core::quoted(options.unit) + " is not a unit an STL file is read in (mm, cm, m, in, ft).");
  }
  StlData data;
  // readStlFile returns an empty string on success and a reason otherwise, filling data as it
  // reads.
  if (const std::string failed = readStlFile(path, data); !failed.empty()) {
    return core::Error(core::code::writeFailed,
                       "The STL file " + core::platform::pathText(path) + " could not be read: " + failed);
  }
  // The tolerance is handed to polyhedralBody for sewing, and the caller's maxTriangles is passed
  // through unchanged.
  geom::PolyhedronOptions sewing;
  sewing.tolerance = 0.0001;
  sewing.maxTriangles = options.maxTriangles;
  geom::PolyhedronReport made;
  // made is filled by polyhedralBody with faces, skipped triangles, open edges and solidity, and
  // is read below for the report and warnings.
  auto body = geom::polyhedralBody(millimetreTriangles(data, *millimetres), sewing, &made);
  if (core::isError(body)) {
    return refused("The STL file " + fileNameOf(path) + " cannot be made a body: " + core::errorOf(body).message);
  }
  // The body takes the file stem as its name, so "bracket.stl" gives a body named "bracket".
  auto added = design.addBody(component, std::move(core::valueOf(body)), stemOf(path));
  if (core::isError(added)) return core::errorOf(added);
  return StlImportReport{core::valueOf(added), component, made.faces, made.skipped, made.solid, warningsOf(made)};
}

// A design counts as empty enough to become the STL only when its root exists and has no bodies,
// no placed occurrences and no features.
bool takesAnStlDesign(const Design& design) {
  const model::Component* root = design.findComponent(design.root);
  return root != nullptr && root->bodies.empty() && root->occurrences.empty() && design.features.empty();
}

}  // namespace

core::Result<StlImportReport> importStl(Design& design, const fs::path& path, const StlImportOptions& options) {
  if (!takesAnStlDesign(design)) {
    return refused(
        "An STL file is opened as a new design into an empty one: import it into this design as a component instead.");
  }
  // Everything from here to commit is one undo step named after the file; the failure path cancels
  // it before returning.
  Design::Transaction step = design.beginTransaction("Import " + fileNameOf(path));
  auto report = bodyFrom(design, design.root, path, options);
  if (core::isError(report)) {
    step.cancel();
    return report;
  }
  // A stem the design cannot take as a name (a blank one) leaves the old name.
  (void)design.renameComponent(design.root, stemOf(path));
  step.commit();
  return report;
}

core::Result<StlImportReport> importStlInto(Design& design, ComponentId parent, const fs::path& path,
                                            const StlImportOptions& options) {
  if (design.findComponent(parent) == nullptr) return refused("There is no such component to import into.");
  Design::Transaction step = design.beginTransaction("Import " + fileNameOf(path));
  // The new component is named after the file stem and placed with a default transform; cancel
  // undoes its addition if the body cannot be made.
  auto placed = design.addComponent(parent, stemOf(path), {});
  if (core::isError(placed)) {
    step.cancel();
    return core::errorOf(placed);
  }
  // addComponent returns an occurrence id, so the occurrence is looked up to reach the component
  // the body goes into.
  auto report = bodyFrom(design, design.findOccurrence(core::valueOf(placed))->component, path, options);
  if (core::isError(report)) {
    step.cancel();
    return report;
  }
  step.commit();
  return report;
}

}  // namespace torv::kest::interop
