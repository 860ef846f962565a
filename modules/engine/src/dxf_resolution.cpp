#include "dxf_acis.hpp"
#include "dxf_finishing.hpp"
#include "dxf_planar_regions.hpp"
#include "dxf_sections.hpp"
#include "dxf_tables.hpp"

// The steps that turn what the sections filed in the reader state into
// drawing content. Their order matters: layouts before the references into
// them, blocks linked before groups and styles, the header's current names
// once the tables are known, data attachments before the passes that read
// them, the current layout last. Each step is filled in with the section
// that files its input.
namespace torv::io::dxf {
namespace {

void attachAcisData(engine::Drawing& drawing) { attachAcisModels(drawing); }
void convertReadPlanarRegions(engine::Drawing& drawing) { convertPlanarRegions(drawing); }

}  // namespace

void resolvePendingContent(engine::Drawing& drawing, const std::filesystem::path& folder) {
  resolveLayouts(drawing);
  linkBlockReferences(drawing);
  resolveGroups(drawing);
  resolveDimStyleReferences(drawing);
  applyHeaderSettings(drawing);
  resolveLayerStates(drawing);
  resolveLayerFilters(drawing);
  resolveMLeaderStyles(drawing);
  resolveMaterialsAndVisualStyles(drawing);
  resolveMLeaderReferences(drawing);
  resolveTableStyles(drawing);
  applyCurrentStyles(drawing);
  resolveTableEntities(drawing);
  resolveImageDefinitions(drawing);
  attachAcisData(drawing);
  convertReadPlanarRegions(drawing);
  resolvePlotStyleNames(drawing);
  resolveClipBoundaries(drawing);
  applyApplicationData(drawing);
  resolveLinetypeElementStyles(drawing);
  resolveShapeFiles(drawing, folder);
  selectCurrentLayout(drawing);
}

}  // namespace torv::io::dxf
