/*
 * Checks the registry built from the model types and the features. After registerModelTypes and
 * two calls to registerFeatures, sketch and derive come first. The rest must match kCatalogueRows
 * exactly, key and label, in order, so the second call must add no duplicates.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "torv/features/work_geometry.hpp"
#include "torv/model/sketch_feature.hpp"

namespace torv::kest::features {
namespace {

// The whole catalogue in its order, with the labels as listings show them.
const std::vector<std::pair<std::string, std::string>> kCatalogueRows{
    {"extrude", "Extrude"},
    {"revolve", "Revolve"},
    {"sweep", "Sweep"},
    {"loft", "Loft"},
    {"pattern", "Pattern"},
    {"circular_pattern", "Circular Pattern"},
    {"path_pattern", "Path Pattern"},
    {"mirror", "Mirror"},
    {"thread", "Thread"},
    {"offset_faces", "Press Pull"},
    {"move_faces", "Move Face"},
    {"delete_faces", "Delete Face"},
    {"replace_face", "Replace Face"},
    {"extrude_surface", "Extrude Surface"},
    {"patch", "Patch"},
    {"stitch", "Stitch"},
    {"thicken", "Thicken"},
    {"trim", "Trim"},
    {"revolve_surface", "Revolve Surface"},
    {"offset_surface", "Offset Surface"},
    {"scale", "Scale"},
    {"coil", "Coil"},
    {"rib", "Rib"},
    {"emboss", "Emboss"},
    {"work_plane", "Work plane"},
    {"work_axis", "Work axis"},
    {"work_point", "Work point"},
    {"fillet", "Fillet"},
    {"chamfer", "Chamfer"},
    {"hole", "Hole"},
    {"shell", "Shell"},
    {"draft", "Draft"},
    {"combine", "Combine"},
    {"split", "Split"},
    {"move", "Move"},
};

TEST(FeatureCatalogue, TwoRunsLeaveTheModelTypesThenTheCatalogueInItsOrder) {
  model::FeatureRegistry registry;
  model::registerModelTypes(registry);
  registerFeatures(registry);
  registerFeatures(registry);
  std::vector<std::pair<std::string, std::string>> rows;
  for (const model::FeatureType& t : registry.types()) rows.emplace_back(t.key, t.label);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].first, "sketch");
  EXPECT_EQ(rows[1].first, "derive");
  // Dropping the two model types leaves only the catalogue, which is compared row for row.
  rows.erase(rows.begin(), rows.begin() + 2);
  EXPECT_EQ(rows, kCatalogueRows);
  // find looks up by key and gives null when none matches; offset_faces carries the label Press
  // Pull.
  ASSERT_NE(registry.find("offset_faces"), nullptr);
  EXPECT_EQ(registry.find("offset_faces")->label, "Press Pull");
  // Keys are exact: a label is no key.
  EXPECT_EQ(registry.find("Extrude"), nullptr);
}

}  // namespace
}  // namespace torv::kest::features
