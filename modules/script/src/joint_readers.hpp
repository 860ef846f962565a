#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include "torv/model/assembly_records.hpp"
#include "torv/model/design.hpp"
#include "wrappers.hpp"

// Where the sides of a joint are, as scripts give and see them.
namespace torv::kest::script {

// An origin of the kind the word names, taken from the picks (Name wrappers)
// and the further object (None for none), in the instance `path` leads to
// from the top of the assembly. Whether the picks fit the kind is judged when
// the joint is made.
[[nodiscard]] PyJointOrigin jointOriginFrom(const Ref& ref, std::vector<model::OccurrenceId> path,
                                            const std::string& word, const pybind11::tuple& picks,
                                            const pybind11::handle& further);
// The occurrences from the top of the assembly down to the component, each
// the first that places the one below; empty for the root, and for a
// component placed nowhere.
[[nodiscard]] std::vector<model::OccurrenceId> occurrencePathTo(const model::Design& design, model::ComponentId id);
// The origin as a side of a joint held by `component`: its path below that
// component's own.
[[nodiscard]] model::JointOrigin jointSideFrom(const model::Design& design, model::ComponentId component,
                                               const PyJointOrigin& origin);
[[nodiscard]] pybind11::dict jointSideDict(const Ref& ref, const model::JointOrigin& side);

}  // namespace torv::kest::script
