#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "field_readers.hpp"
#include "torv/model/derived_data.hpp"
#include "torv/model/design_file.hpp"
#include "torv/model/feature.hpp"

// What a Derive feature took from another design: its record in design.json
// ("derived") and the shapes of its taken bodies under "derived/". The link
// itself travels in refs.json.
namespace torv::kest::model {

// "derived/" + feature id + "/" + i + ".brep": the shape of taken body i.
[[nodiscard]] std::string derivedEntryName(FeatureId feature, std::size_t i);

// The feature must hold derived data.
[[nodiscard]] Json derivedToJson(const Feature& feature);
// Never null; the link is left empty for refs.json to fill. A taken body
// whose shape cannot be read is left out with a note and sets
// `shapesMissing`. Throws Bad for a malformed record.
[[nodiscard]] std::shared_ptr<const DerivedData> readDerived(const Json& value, const Feature& feature, ZipReader& zip,
                                                             LoadReport& report, bool& shapesMissing);

}  // namespace torv::kest::model
