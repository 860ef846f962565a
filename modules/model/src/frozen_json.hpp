#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "field_readers.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature.hpp"
#include "torv/model/frozen_result.hpp"

// A frozen feature's record in design.json ("frozen") with its shapes under
// "frozen/", and the records of bodies made in place of a placed
// component's bodies, which the results cache carries too.
namespace torv::kest::model {

// "frozen/" + feature id + "/" + k + ".brep": the k-th shape of the
// feature's frozen result that is not empty.
[[nodiscard]] std::string frozenEntryName(FeatureId feature, std::size_t k);

// The feature must hold a frozen result.
[[nodiscard]] Json frozenToJson(const Feature& feature);
// Null, with a note, when a shape of the result cannot be read from the
// file: the feature is then computed like any other. Throws Bad for a
// malformed record.
[[nodiscard]] std::shared_ptr<const FrozenResult> readFrozen(const Json& value, const Feature& feature, ZipReader& zip,
                                                             LoadReport& report);

// Records {"made", "path", "original"}.
[[nodiscard]] Json writeReplacements(const std::vector<AssemblyReplacement>& replaces);
// The member "replaces" of `object`; throws Bad, naming `place`.
[[nodiscard]] std::vector<AssemblyReplacement> readReplacements(const Json& object, std::string_view place);

}  // namespace torv::kest::model
