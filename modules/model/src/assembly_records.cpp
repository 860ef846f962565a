#include "torv/model/assembly_records.hpp"

namespace torv::kest::model {

std::vector<std::uint64_t> jointParameters(const Joint& joint) {
  std::vector<std::uint64_t> ids;
  auto add = [&](std::uint64_t id) {
    if (id != 0) ids.push_back(id);
  };
  for (std::uint64_t value : joint.values) add(value);
  for (const JointMotion& m : joint.motions) {
    add(m.drive);
    add(m.minimum);
    add(m.maximum);
    add(m.rest);
  }
  return ids;
}

}  // namespace torv::kest::model
