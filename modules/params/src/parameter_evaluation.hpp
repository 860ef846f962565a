#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "torv/params/parameter.hpp"

namespace torv::kest::params {

// Names to positions in one parameter vector. Keys view the records' names,
// so the index is valid only while that vector keeps its records.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<Parameter>& parameters);
  [[nodiscard]] const Parameter* find(std::string_view name) const;
  [[nodiscard]] std::optional<std::size_t> position(std::string_view name) const;

 private:
  const std::vector<Parameter>& parameters_;
  std::unordered_map<std::string_view, std::size_t> positions_;
};

struct EvaluationOrder {
  std::vector<std::size_t> order;
  std::vector<std::size_t> leftOut;  // in or behind a cycle, ascending
};

// Answers with stored values, errors or not; code 3 for other names.
[[nodiscard]] Lookup lookupWith(const NameIndex& index);
[[nodiscard]] EvaluationOrder evaluationOrder(const std::vector<Parameter>& parameters, const NameIndex& index);
// "a -> b -> a": the first chain found by which `start` reads itself.
[[nodiscard]] std::optional<std::string> cyclePath(const std::vector<Parameter>& parameters, const NameIndex& index,
                                                   std::size_t start);
void reevaluate(Parameter& parameter, const NameIndex& index);
void failUnordered(std::vector<Parameter>& parameters, const NameIndex& index, const std::vector<std::size_t>& leftOut,
                   std::vector<std::size_t>& touched);
[[nodiscard]] Changes changesBetween(const std::vector<Parameter>& before, const std::vector<Parameter>& after,
                                     const std::vector<std::size_t>& touched);
[[nodiscard]] core::Error parameterError(const std::vector<Parameter>& parameters, std::uint64_t id,
                                         const std::string& message);
// The pass behind add and setExpressions, on `candidate` (a copy of
// `current` with any new record appended). Refusals leave `current` alone.
[[nodiscard]] core::Result<Changes> evaluateParameters(const DesignUnits& units, const std::vector<Parameter>& current,
                                                       std::vector<Parameter>& candidate,
                                                       const std::vector<std::pair<std::uint64_t, std::string>>& pairs);

}  // namespace torv::kest::params
