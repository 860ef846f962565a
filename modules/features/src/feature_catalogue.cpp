#include <string_view>
#include <utility>

#include "torv/features/body_operations.hpp"
#include "torv/features/finishing.hpp"
#include "torv/features/hole_feature.hpp"
#include "torv/features/pattern_features.hpp"
#include "torv/features/profile_features.hpp"
#include "torv/features/surface_features.hpp"
#include "torv/features/thread_feature.hpp"
#include "torv/features/work_geometry.hpp"

namespace torv::kest::features {
namespace {

struct CatalogueRow {
  std::string_view key;
  model::FeatureType (*define)();
};

// In catalogue order: the order feature-type listings show.
constexpr CatalogueRow kCatalogue[] = {
    {"extrude", extrudeType},
    {"revolve", revolveType},
    {"sweep", sweepType},
    {"loft", loftType},
    {"pattern", patternType},
    {"circular_pattern", circularPatternType},
    {"path_pattern", pathPatternType},
    {"mirror", mirrorType},
    {"thread", threadType},
    {"offset_faces", offsetFacesType},
    {"move_faces", moveFacesType},
    {"delete_faces", deleteFacesType},
    {"replace_face", replaceFaceType},
    {"extrude_surface", extrudeSurfaceType},
    {"patch", patchType},
    {"stitch", stitchType},
    {"thicken", thickenType},
    {"trim", trimType},
    {"revolve_surface", revolveSurfaceType},
    {"offset_surface", offsetSurfaceType},
    {"scale", scaleType},
    {"coil", coilType},
    {"rib", ribType},
    {"emboss", embossType},
    {"work_plane", workPlaneType},
    {"work_axis", workAxisType},
    {"work_point", workPointType},
    {"fillet", filletType},
    {"chamfer", chamferType},
    {"hole", holeType},
    {"shell", shellType},
    {"draft", draftType},
    {"combine", combineType},
    {"split", splitType},
    {"move", moveType},
};

}  // namespace

void registerFeatures(model::FeatureRegistry& registry) {
  for (const CatalogueRow& row : kCatalogue) {
    // A key registered already (by an earlier call or a caller's own type)
    // keeps its type, and its definition is not built at all.
    if (registry.find(row.key)) continue;
    // Only a faulty definition is refused; it is then simply missing.
    (void)registry.add(row.define());
  }
}

}  // namespace torv::kest::features
