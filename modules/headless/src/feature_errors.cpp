/*
 * Writes one "Error:" line to err for each feature whose health is error, and returns 2 if there
 * was any, otherwise 0, for use as an exit code.
 */
#include <ostream>

#include "torv/headless/dispatch.hpp"
#include "torv/model/design.hpp"

namespace torv::kest::headless {

int reportFeatureErrors(const model::Design& design, std::ostream& err) {
  int code = 0;
  for (const model::Feature& feature : design.features) {
    if (feature.health != model::FeatureHealth::error) continue;
    err << "Error: " << feature.name << ": " << feature.message << "\n";
    code = 2;
  }
  return code;
}

}  // namespace torv::kest::headless
