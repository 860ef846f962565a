#pragma once

#include <filesystem>
#include <string>

#include "torv/core/result.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/id.hpp"

// Making a Derive feature from another design file and taking from that
// file again. Both read the file into a scratch design for the call; the
// feature's regeneration never opens it. Undo is the caller's: a refusal
// may leave earlier steps made, which the caller's transaction takes back.
namespace torv::kest::model {

class Design;

struct DeriveOptions {
  DerivedData::Choice chosen;
  std::string mirror;  // the option key given to the feature's `mirror` input
  std::string scale;   // the expression given to its `scale` input
  std::string name;    // empty: "Derived " + the file's stem
};

[[nodiscard]] core::Result<FeatureId> addDerive(Design& design, const std::filesystem::path& file,
                                                ComponentId component, const DeriveOptions& options);
// Takes everything again from the link's file, even when it has not changed;
// sketches and parameters made before are found again by their taken names.
[[nodiscard]] core::Result<bool> updateDerive(Design& design, FeatureId feature);

}  // namespace torv::kest::model
