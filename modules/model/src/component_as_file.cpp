/*
 * Saves one component of a design as a design file of its own, then turns that component into a
 * link to the new file. The design is packed with its cache and unpacked into a separate copy, and
 * the copy's links are pointed at the files found for the original. The copy keeps only the
 * component, is regenerated if needed, and is saved. The new file's stamp is then read back, the
 * copy's bodies are gathered, and makeExternal replaces the component in the original design.
 */
#include <set>

#include "torv/core/platform.hpp"

#include "torv/model/component_file.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/design.hpp"
#include "torv/model/insert_component.hpp"
#include "torv/model/pack_and_go.hpp"
#include "torv/model/regeneration.hpp"

namespace torv::kest::model {
namespace {

using core::refused;

// The design's own file and every file it links to, as found: saving over
// one of them would replace a design without a word.
bool isDesignsFile(const Design& design, const std::filesystem::path& target, const std::filesystem::path& own) {
  // Paths are compared after normalPath, and only links that were found are compared.
  const std::filesystem::path wanted = normalPath(target);
  if (!own.empty() && normalPath(own) == wanted) return true;
  for (const Component& c : design.components)
    if (c.external && !c.external->found.empty() && normalPath(c.external->found) == wanted) return true;
  for (const Feature& f : design.features)
    if (f.derived && !f.derived->link.found.empty() && normalPath(f.derived->link.found) == wanted) return true;
  return false;
}

}  // namespace

core::Result<bool> saveComponentAsFile(Design& design, ComponentId id, const std::filesystem::path& target,
                                       const SaveOptions& options, const std::filesystem::path& designFile) {
  const Component* c = design.findComponent(id);
  if (!c) return refused("no such component");
  const std::string name = core::quoted(c->name);
  if (auto objection = design.externalObjection(id))
    return refused(name + " cannot be saved as a file of its own: " + *objection);
  if (isDesignsFile(design, target, designFile))
    return refused(name + " cannot be saved as a file of its own: " + core::platform::pathText(target) +
                   " is this design's own file or one it links to");

  // The cache is written so that the copy unpacks with the computed results as well as the
  // definition.
  SaveOptions packing;
  packing.writeCache = true;
  packing.application = "Quorvane";
  auto bytes = packDesign(design, packing);
  if (core::isError(bytes)) return core::errorOf(bytes);
  Design copy(*design.registry);
  if (auto read = DesignFile::unpack(copy, core::valueOf(bytes)); core::isError(read)) return core::errorOf(read);
  // Links of the new file are written from where the linked files really are.
  for (const Component& linked : design.components) {
    if (!linked.external) continue;
    Component* there = copy.findComponent(linked.id);
    if (!there || !there->external) continue;
    there->external->found = linked.external->found;
    there->external->resolved = linked.external->resolved;
    // The link is marked current because it now points at the file that was found.
    there->external->outOfDate = false;
  }
  if (auto kept = copy.keepOnlyComponent(id); core::isError(kept)) return kept;
  // A failed regeneration does not stop the save.
  if (copy.needsRegen()) (void)regenerate(copy);
  if (auto saved = saveDesign(copy, target, options); core::isError(saved)) return saved;
  // The stamp is read back from the written file, so the link records what is actually on disk.
  auto stamp = readDesignStamp(target);
  if (core::isError(stamp)) return core::errorOf(stamp);

  std::string failure;
  std::vector<Design::ExternalBody> taken = bodiesFrom(copy, id, failure);
  if (!failure.empty()) return refused(name + " cannot be made a link: " + failure);
  std::set<BodyId> claimed;
  // Each taken body whose source id still names a body in the design replaces that body. The
  // claimed set makes sure no id is replaced twice.
  for (Design::ExternalBody& e : taken) {
    const BodyId same(e.sourceBody);
    if (design.findBody(same) && claimed.insert(same).second) e.replaces = same;
  }
  // The link stores the absolute path, both as text and as the found location.
  const std::filesystem::path full = std::filesystem::absolute(target);
  ExternalLink link;
  link.path = core::platform::pathText(full);
  link.design = core::valueOf(stamp).design;
  link.stamp = core::valueOf(stamp).stamp;
  link.found = full;
  link.resolved = true;
  link.outOfDate = false;
  return design.makeExternal(id, std::move(link), std::move(taken));
}

}  // namespace torv::kest::model
