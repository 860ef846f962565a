/*
 * Reads a STEP or IGES file into a step::Model and rebuilds its roots, assemblies and parts as
 * components, occurrences and bodies of a Design, all inside one transaction that is cancelled on
 * any error. importNew fills the root of an empty design and names it, while importInto first adds
 * a component named after the file stem under a chosen component and builds into that. TreeBuilder
 * first counts how often and where each part is placed, then walks the tree depth first with an
 * explicit stack. Each assembly and each shared or moved part becomes one component that later
 * uses only place again. Counts and warnings collect in a StepImportReport, and the four public
 * functions differ only in format and target.
 */
#include "torv/interop/step_import.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "exchange_edge.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/platform.hpp"
#include "torv/geom/body_edit.hpp"
#include "torv/geom/iges.hpp"
#include "torv/geom/step.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::interop {
namespace {

namespace fs = std::filesystem;
namespace step = geom::step;
using core::refused;
using model::BodyId;
using model::ComponentId;
using model::Design;

// How far a placement may stray from the identity and still count as none.
constexpr double kIdentityTolerance = 1e-12;

enum class Format { step, iges };

const char* formatName(Format format) { return format == Format::iges ? "IGES" : "STEP"; }

// Each entry must lie within kIdentityTolerance of the same entry of a default-constructed
// Matrix4, so a shift of even 1e-9 on one axis already counts as a real placement.
bool isNearIdentity(const math::Matrix4& placement) {
  const math::Matrix4 identity;
  for (std::size_t i = 0; i < placement.m.size(); ++i) {
    // Written so that NaN is no identity.
    if (!(std::fabs(placement.m[i] - identity.m[i]) <= kIdentityTolerance)) return false;
  }
  return true;
}

bool isIndexIn(std::int32_t index, std::size_t size) {
  // The sign test comes before the cast, so a negative index never turns into a huge size_t that
  // passes the bound.
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

// The name of solid k (from 1) of a part split into its solids.
std::string solidName(const std::string& partName, std::size_t k) {
  // For example, part "Bracket" with k = 2 gives "Bracket 2", and an unnamed part gives "Solid 2".
  return (partName.empty() ? std::string("Solid") : partName) + " " + std::to_string(k);
}

// IGES knows no multi-solid parts: a root part of several solids becomes one
// part per solid, the first in the part's place. Children of assemblies stay.
void splitIgesLumps(step::Model& model) {
  // The roots are rebuilt into a new list because one split root yields several entries, and
  // model.roots is still being read by the loop.
  std::vector<step::Instance> roots;
  for (const step::Instance& root : model.roots) {
    // Only roots that name a valid part whose body is a solid are split; every other root passes
    // through unchanged.
    const bool solids = isIndexIn(root.part, model.parts.size()) &&
                        model.parts[static_cast<std::size_t>(root.part)].body.kind() == geom::Body::Kind::solid;
    std::vector<geom::Body> lumps;
    if (solids) lumps = geom::lumpsOf(model.parts[static_cast<std::size_t>(root.part)].body);
    // With one lump or none the part stays whole.
    if (lumps.size() < 2) {
      roots.push_back(root);
      continue;
    }
    // Copied: appending parts below may move the part.
    const step::Part part = model.parts[static_cast<std::size_t>(root.part)];
    // For example, root part 3 "Bracket" with three lumps: lump 0 replaces part 3 as "Bracket 1",
    // and lumps 1 and 2 are appended as "Bracket 2" and "Bracket 3". Each gets its own root
    // carrying the original root's placement and the part's colour.
    for (std::size_t k = 0; k < lumps.size(); ++k) {
      step::Part solid{solidName(part.name, k + 1), std::move(lumps[k]), part.color};
      step::Instance placed = root;
      if (k == 0) {
        model.parts[static_cast<std::size_t>(root.part)] = std::move(solid);
      } else {
        placed.part = static_cast<std::int32_t>(model.parts.size());
        model.parts.push_back(std::move(solid));
      }
      roots.push_back(std::move(placed));
    }
  }
  model.roots = std::move(roots);
}

// The length unit is fixed and healing follows the options. A read failure becomes a kFileFailed
// error that names the format and path, and a model without parts is refused before anything
// touches the design.
core::Result<step::Model> readModel(const fs::path& path, const StepImportOptions& options, Format format) {
  step::ReadOptions read;
  read.lengthUnit = 1.0;  // millimetres
  read.heal = options.heal;
  auto model = format == Format::iges ? geom::iges::read(path, read) : step::read(path, read);
  const std::string file = std::string("The ") + formatName(format) + " file " + core::platform::pathText(path);
  if (core::isError(model)) {
    return core::Error(kFileFailed, file + " could not be read: " + core::errorOf(model).message);
  }
  step::Model& found = core::valueOf(model);
  if (found.parts.empty()) return refused(file + " holds no shape.");
  // Lumps are split only after the emptiness check and only for IGES; STEP parts keep all their
  // solids in one body.
  if (format == Format::iges) splitIgesLumps(found);
  return std::move(found);
}

// The rebuilding of one model's tree in the design, with the working state
// of one import.
class TreeBuilder {
 public:
  // The builder keeps a reference to the model, so the model must outlive it unchanged. Per-part
  // counters start at zero uses and "only at identity", and every component slot starts as none.
  TreeBuilder(Design& design, const step::Model& model, StepImportReport& report)
      : design_(design), model_(model), report_(report), uses_(model.parts.size(), 0),
        onlyAtIdentity_(model.parts.size(), true), assemblyComponent_(model.assemblies.size()),
        partComponent_(model.parts.size()) {}

  // `named` is set when the target took a name from the file.
  core::Result<bool> buildComponents(ComponentId target, const std::string& stem, bool& named, bool mayName) {
    countUses();
    std::int32_t top = singleAssembly(model_.roots);
    if (top < 0) return placeNodes(kRoots, target);
    if (assemblyAt(top).name == stem) {
      // A wrapper assembly named like the file is dropped.
      const std::int32_t inner = singleAssembly(assemblyAt(top).components);
      if (inner >= 0) top = inner;
    }
    // Recording target as this assembly's component makes placeNode treat the assembly as already
    // made.
    assemblyComponent_[static_cast<std::size_t>(top)] = target;
    const std::string& name = assemblyAt(top).name;
    // named turns true only when the rename succeeds. importInto passes mayName as false, so its
    // wrapper keeps the file stem.
    if (!name.empty() && mayName) named = !core::isError(design_.renameComponent(target, name));
    return placeNodes(top, target);
  }

 private:
  // The list of nodes placeNodes walks: the roots, or an assembly's children.
  static constexpr std::int32_t kRoots = -1;

  // One level of the walk: which list it reads, the index of its next node, and the component
  // those nodes go into.
  struct Frame {
    std::int32_t list = kRoots;
    std::size_t next = 0;
    ComponentId parent;
  };

  const step::Assembly& assemblyAt(std::int32_t index) const {
    return model_.assemblies[static_cast<std::size_t>(index)];
  }
  const step::Part& partAt(std::int32_t index) const { return model_.parts[static_cast<std::size_t>(index)]; }
  const std::vector<step::Instance>& nodesOf(std::int32_t list) const {
    return list == kRoots ? model_.roots : assemblyAt(list).components;
  }

  // Nodes that name no valid part, such as assembly nodes, are not counted.
  void countUse(const step::Instance& node) {
    if (!isIndexIn(node.part, model_.parts.size())) return;
    const auto part = static_cast<std::size_t>(node.part);
    ++uses_[part];
    if (!isNearIdentity(node.placement)) onlyAtIdentity_[part] = false;
  }

  void countUses() {
    for (const step::Instance& node : model_.roots) countUse(node);
    for (const step::Assembly& assembly : model_.assemblies) {
      for (const step::Instance& node : assembly.components) countUse(node);
    }
  }

  // The assembly the list consists of, one node at the identity; else -1.
  std::int32_t singleAssembly(const std::vector<step::Instance>& nodes) const {
    if (nodes.size() != 1 || !isIndexIn(nodes.front().assembly, model_.assemblies.size())) return -1;
    return isNearIdentity(nodes.front().placement) ? nodes.front().assembly : -1;
  }

  // Depth first, each assembly's content made before the next node, as a
  // recursion would; the stack is explicit because a hostile file may nest
  // assemblies deeper than the call stack reaches. Every assembly is made at
  // most once, so the walk ends.
  core::Result<bool> placeNodes(std::int32_t list, ComponentId parent) {
    std::vector<Frame> stack{{list, 0, parent}};
    while (!stack.empty()) {
      // Copied out: placing a node may push onto the stack.
      const Frame at = stack.back();
      // The reference stays valid while the stack grows, because it points into the model, not
      // into the stack.
      const std::vector<step::Instance>& nodes = nodesOf(at.list);
      if (at.next >= nodes.size()) {
        stack.pop_back();
        continue;
      }
      // The frame is advanced before the node is placed. A pushed assembly frame then runs first,
      // and this frame resumes at the following node once that frame is popped.
      ++stack.back().next;
      auto placed = placeNode(nodes[at.next], at.parent, stack);
      if (core::isError(placed)) return placed;
    }
    return true;
  }

  core::Result<bool> placeNode(const step::Instance& node, ComponentId parent, std::vector<Frame>& stack) {
    // A node that names a valid part is placed as that part even if it also names an assembly.
    if (isIndexIn(node.part, model_.parts.size())) {
      const step::Part& part = partAt(node.part);
      // A named part without shape survives as an empty component.
      if (part.body.isEmpty() && !part.name.empty()) {
        auto made = newComponent(parent, part.name, node.placement);
        if (core::isError(made)) return core::errorOf(made);
        return true;
      }
      const auto at = static_cast<std::size_t>(node.part);
      // A part named by exactly one node, at the identity, goes into the parent as a bare body.
      // One used twice, or used once with a real placement, gets its own component so the
      // placement has something to sit on.
      if (uses_[at] == 1 && onlyAtIdentity_[at]) return addPart(node.part, parent);
      return partComponent(node.part, parent, node.placement);
    }
    // A node naming neither a valid part nor a valid assembly is skipped without a warning.
    if (!isIndexIn(node.assembly, model_.assemblies.size())) return true;
    const auto at = static_cast<std::size_t>(node.assembly);
    // An assembly already made, here or as buildComponents' target, is only placed again. This
    // bounds the walk even when assemblies refer to one another.
    if (assemblyComponent_[at]) return placeAgain(parent, assemblyComponent_[at], node.placement);
    auto made = newComponent(parent, assemblyAt(node.assembly).name, node.placement);
    if (core::isError(made)) return core::errorOf(made);
    assemblyComponent_[at] = core::valueOf(made);
    // The assembly's children are walked next, into the component just made.
    stack.push_back({node.assembly, 0, core::valueOf(made)});
    return true;
  }

  // A component of that name with an occurrence in the parent.
  core::Result<ComponentId> newComponent(ComponentId parent, const std::string& name, const math::Matrix4& placement) {
    auto placed = design_.addComponent(parent, name, placement);
    if (core::isError(placed)) return core::errorOf(placed);
    ++report_.components;
    ++report_.occurrences;
    // addComponent yields an occurrence, and the new component's id is read back from it. Each
    // call counts one component and one occurrence.
    return design_.findOccurrence(core::valueOf(placed))->component;
  }

  // Adds one more occurrence of an existing component; the component count stays.
  core::Result<bool> placeAgain(ComponentId parent, ComponentId component, const math::Matrix4& placement) {
    auto placed = design_.placeComponent(parent, component, placement);
    if (core::isError(placed)) return core::errorOf(placed);
    ++report_.occurrences;
    return true;
  }

  // A part placed more than once, or moved: a component holding its body,
  // made once and then placed again.
  core::Result<bool> partComponent(std::int32_t part, ComponentId parent, const math::Matrix4& placement) {
    const auto at = static_cast<std::size_t>(part);
    // Second and later uses of the part only add occurrences.
    if (partComponent_[at]) return placeAgain(parent, partComponent_[at], placement);
    // An empty name gives the design's own name for a new component.
    auto made = newComponent(parent, partAt(part).name, placement);
    if (core::isError(made)) return core::errorOf(made);
    partComponent_[at] = core::valueOf(made);
    // The body goes into the part's component once, on its first use.
    return addPart(part, core::valueOf(made));
  }

  // The face tags are read before being stripped, so the body enters the design untagged and face
  // colours are applied afterwards through the design. An empty body is warned about but returns
  // true, so the import goes on. bodies counts every added body, and solids counts only valid ones
  // holding at least one solid.
  core::Result<bool> addPart(std::int32_t index, ComponentId component) {
    const step::Part& part = partAt(index);
    const std::vector<geom::SubshapeTag> faceColors = part.body.faceTags();
    if (part.body.isEmpty()) {
      warn((part.name.empty() ? std::string("A part") : core::quoted(part.name)) +
           " has no shape the kernel could read: left out");
      return true;
    }
    const geom::Body shape = part.body.withFaceTags({});
    auto added = design_.addBody(component, shape, part.name);
    if (core::isError(added)) return core::errorOf(added);
    const BodyId body = core::valueOf(added);
    ++report_.bodies;
    const bool valid = shape.isValid();
    if (valid && shape.solidCount() > 0) ++report_.solids;
    if (!valid) {
      warn((part.name.empty() ? std::string("A shape") : core::quoted(part.name)) +
           " is not a valid solid after healing: kept as the file gives it");
    }
    if (part.color) {
      model::Appearance look = design_.findBody(body)->look;
      look.rgb = part.color;
      (void)design_.setBodyAppearance(body, look);
    }
    colorFaces(body, faceColors, part.color);
    return true;
  }

  // Faces whose colour the part's own colour does not already say.
  void colorFaces(BodyId body, const std::vector<geom::SubshapeTag>& colors, std::optional<std::uint32_t> partColor) {
    for (std::size_t i = 0; i < colors.size(); ++i) {
      if (!colors[i] || !colors[i]->rgb || colors[i]->rgb == partColor) continue;
      auto face = design_.nameSubshape(body, 0, static_cast<std::int32_t>(i));
      if (core::isError(face)) continue;
      model::Appearance look;
      look.rgb = colors[i]->rgb;
      if (!core::isError(design_.setFaceAppearance(core::valueOf(face), look))) ++report_.colored_faces;
    }
  }

  void warn(std::string text) { report_.warnings.push_back(std::move(text)); }

  Design& design_;
  const step::Model& model_;
  StepImportReport& report_;
  // Per part: the nodes that name it, and whether all of them place it at
  // the identity.
  std::vector<std::size_t> uses_;
  std::vector<bool> onlyAtIdentity_;
  // The component made for an assembly or a part; 0 while none.
  std::vector<ComponentId> assemblyComponent_;
  std::vector<ComponentId> partComponent_;
};

void addIgesSummary(StepImportReport& report, Format format) {
  // Only IGES imports warn, and only when some bodies were not counted as valid solids. Example: 5
  // bodies and 3 solids give "2 of the file's shapes stayed surfaces…".
  if (format != Format::iges || report.bodies <= report.solids) return;
  report.warnings.push_back(std::to_string(report.bodies - report.solids) +
                            " of the file's shapes stayed surfaces: their faces do not close into solids (faces of "
                            "bodies that overlap or touch are sewn together). Ask the sender for B-rep solids (IGES "
                            "type 186) or STEP.");
}

// The transaction label carries only the file name, not its folder.
std::string importLabel(const fs::path& path) { return "Import " + core::platform::pathText(path.filename()); }

// A design whose root cannot be found counts as not empty, so importNew refuses it.
bool isEmptyDesign(const Design& design) {
  const model::Component* root = design.findComponent(design.root);
  return root != nullptr && root->bodies.empty() && root->occurrences.empty() && design.features.empty();
}

// A non-empty design is refused before the file is even read. The root is the target, and it takes
// the file stem as its name unless the file's top assembly already named it.
core::Result<StepImportReport> importNew(Design& design, const fs::path& path, const StepImportOptions& options,
                                         Format format) {
  if (!isEmptyDesign(design)) {
    return refused(std::string(format == Format::iges ? "An IGES" : "A STEP") +
                   " file is opened as a new design into an empty one: import it into this design as a component "
                   "instead.");
  }
  auto model = readModel(path, options, format);
  if (core::isError(model)) return core::errorOf(model);
  StepImportReport report;
  report.component = design.root;
  // The transaction starts only after a successful read, so an unreadable file leaves the design
  // untouched.
  Design::Transaction transaction = design.beginTransaction(importLabel(path));
  const std::string stem = core::platform::pathText(path.stem());
  bool named = false;
  auto built = TreeBuilder(design, core::valueOf(model), report).buildComponents(design.root, stem, named, true);
  if (core::isError(built)) {
    transaction.cancel();
    return core::errorOf(built);
  }
  // A failure to rename the root is ignored; the import still commits.
  if (!named) (void)design.renameComponent(design.root, stem);
  addIgesSummary(report, format);
  transaction.commit();
  return report;
}

// The wrapper component, named after the file stem, is made inside the transaction, so a later
// error removes it too. The report starts with that wrapper counted as one component and one
// occurrence.
core::Result<StepImportReport> importInto(Design& design, ComponentId component, const fs::path& path,
                                          const StepImportOptions& options, Format format) {
  if (design.findComponent(component) == nullptr) return refused("There is no such component to import into.");
  auto model = readModel(path, options, format);
  if (core::isError(model)) return core::errorOf(model);
  StepImportReport report;
  Design::Transaction transaction = design.beginTransaction(importLabel(path));
  const std::string stem = core::platform::pathText(path.stem());
  // The wrapper is placed with a default-constructed placement.
  auto placed = design.addComponent(component, stem, {});
  if (core::isError(placed)) {
    transaction.cancel();
    return core::errorOf(placed);
  }
  report.component = design.findOccurrence(core::valueOf(placed))->component;
  report.components = 1;
  report.occurrences = 1;
  bool named = false;
  auto built = TreeBuilder(design, core::valueOf(model), report).buildComponents(report.component, stem, named, false);
  if (core::isError(built)) {
    transaction.cancel();
    return core::errorOf(built);
  }
  addIgesSummary(report, format);
  transaction.commit();
  return report;
}

}  // namespace

// The four entry points differ only in format and in whether they fill an empty design or add
// under a given component.
core::Result<StepImportReport> importStep(Design& design, const fs::path& path, const StepImportOptions& options) {
  return caughtAtEdge<StepImportReport>("STEP import", [&] { return importNew(design, path, options, Format::step); });
}

core::Result<StepImportReport> importIges(Design& design, const fs::path& path, const StepImportOptions& options) {
  return caughtAtEdge<StepImportReport>("IGES import", [&] { return importNew(design, path, options, Format::iges); });
}

core::Result<StepImportReport> importStepInto(Design& design, ComponentId component, const fs::path& path,
                                              const StepImportOptions& options) {
  return caughtAtEdge<StepImportReport>(
      "STEP import", [&] { return importInto(design, component, path, options, Format::step); });
}

core::Result<StepImportReport> importIgesInto(Design& design, ComponentId component, const fs::path& path,
                                              const StepImportOptions& options) {
  return caughtAtEdge<StepImportReport>(
      "IGES import", [&] { return importInto(design, component, path, options, Format::iges); });
}

}  // namespace torv::kest::interop
