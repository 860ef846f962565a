/*
 * Checks that registering the catalogue into a registry that already holds a key keeps that
 * earlier type, and that the profile features and the thread are added in a fixed order with their
 * labels. It also checks that a second registration leaves the key list unchanged. `catalogueKeys`
 * lists keys in the registry's own order, and the order checks depend on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "torv/features/work_geometry.hpp"
#include "torv/model/feature_type.hpp"

namespace torv::kest::features {
namespace {

std::vector<std::string> catalogueKeys(const model::FeatureRegistry& registry) {
  std::vector<std::string> keys;
  // Keys come out in the order `types()` yields them, so comparing two such lists also compares
  // their order.
  for (const model::FeatureType& t : registry.types()) keys.push_back(t.key);
  return keys;
}

TEST(ProfileCatalogue, AKeyRegisteredBeforeKeepsItsTypeAndTheRestFollowInOrder) {
  model::FeatureRegistry registry;
  model::FeatureType own;
  own.key = "extrude";
  own.label = "My extrude";
  ASSERT_FALSE(core::isError(registry.add(own)));
  // Runs after the own "extrude" is added, so the catalogue's extrude must not replace it; the
  // label check below proves the earlier one survived.
  registerFeatures(registry);
  EXPECT_EQ(registry.find("extrude")->label, "My extrude");
  const std::vector<std::string> keys = catalogueKeys(registry);
  // The profile features and the thread, in catalogue order.
  std::vector<std::string> ours;
  // Filters out every other catalogue key, so only the relative order of these five is checked.
  for (const std::string& k : keys)
    if (k == "extrude" || k == "revolve" || k == "sweep" || k == "loft" || k == "thread") ours.push_back(k);
  EXPECT_EQ(ours, (std::vector<std::string>{"extrude", "revolve", "sweep", "loft", "thread"}));
  const struct {
    const char* key;
    const char* label;
  } labels[] = {{"revolve", "Revolve"}, {"sweep", "Sweep"}, {"loft", "Loft"}, {"thread", "Thread"}};
  for (const auto& l : labels) {
    ASSERT_NE(registry.find(l.key), nullptr) << l.key;
    EXPECT_EQ(registry.find(l.key)->label, l.label);
  }
  // A second call changes nothing.
  registerFeatures(registry);
  // Comparing the whole key list shows the repeated call neither duplicated a key nor added or
  // reordered one.
  EXPECT_EQ(catalogueKeys(registry), keys);
}

}  // namespace
}  // namespace torv::kest::features
