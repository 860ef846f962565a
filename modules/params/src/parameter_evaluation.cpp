/*
 * Applies new expression texts to a candidate copy of a parameter list and recomputes only what
 * they affect. Parameters read each other by name through a NameIndex, which holds a reference to
 * the vector it was built from. evaluationOrder sorts by dependencies and leaves out those on a
 * cycle or reading from one, and failUnordered gives those an error message. evaluateParameters
 * parses the new texts, refuses any change that would depend on itself, then walks the order,
 * evaluating new texts with unit insertion and re-evaluating readers of recomputed parameters.
 * changesBetween matches the parameters it touched against the current list by id.
 */
#include "parameter_evaluation.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <unordered_map>

#include "torv/core/error_codes.hpp"
#include "torv/params/evaluation.hpp"

namespace torv::kest::params {
namespace {

using core::refused;

std::string readsWithoutValue(std::string_view name) {
  return "it reads " + core::quoted(name) + ", which has no value";
}

// A linear scan; positions are indices into the given vector.
std::optional<std::size_t> positionOfId(const std::vector<Parameter>& parameters, std::uint64_t id) {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].id == id) return i;
  return std::nullopt;
}

bool sameError(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // Equal when both are absent, or both are present with the same message.
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

}  // namespace

// Holds a reference to parameters, so the vector must outlive the index and keep its positions.
NameIndex::NameIndex(const std::vector<Parameter>& parameters) : parameters_(parameters) {
  positions_.reserve(parameters.size());
  for (std::size_t i = 0; i < parameters.size(); ++i) positions_.emplace(parameters[i].name, i);
}

const Parameter* NameIndex::find(std::string_view name) const {
  auto p = position(name);
  return p ? &parameters_[*p] : nullptr;
}

std::optional<std::size_t> NameIndex::position(std::string_view name) const {
  auto it = positions_.find(name);
  if (it == positions_.end()) return std::nullopt;
  return it->second;
}

Lookup lookupWith(const NameIndex& index) {
  // Captures the index by reference and returns a stored value even when that parameter has an
  // error; reevaluate checks those errors before it evaluates.
  return [&index](std::string_view name) -> core::Result<Quantity> {
    if (const Parameter* p = index.find(name)) return p->value;
    return core::notFound("unknown parameter " + core::quoted(name));
  };
}

// readers[b] lists each parameter that reads b. unmet[a] counts a's references to known names; a
// name read twice counts twice and is also released twice. Unknown names never block.
EvaluationOrder evaluationOrder(const std::vector<Parameter>& parameters, const NameIndex& index) {
  const std::size_t n = parameters.size();
  std::vector<std::vector<std::size_t>> readers(n);
  std::vector<std::size_t> unmet(n, 0);
  for (std::size_t a = 0; a < n; ++a) {
    for (const std::string& name : parameters[a].expression.names()) {
      if (auto b = index.position(name)) {
        readers[*b].push_back(a);
        ++unmet[a];
      }
    }
  }
  // The earliest ready position goes first, even when it became ready later.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t a = 0; a < n; ++a)
    if (unmet[a] == 0) ready.push(a);
  EvaluationOrder result;
  while (!ready.empty()) {
    const std::size_t p = ready.top();
    ready.pop();
    result.order.push_back(p);
    for (std::size_t r : readers[p])
      if (--unmet[r] == 0) ready.push(r);
  }
  // A parameter that never reaches zero sits on a cycle or reads from one.
  for (std::size_t a = 0; a < n; ++a)
    if (unmet[a] > 0) result.leftOut.push_back(a);
  return result;
}

// A depth-first search from start that follows read names without recursion. When it reaches start
// again, the stack holds the path, giving a text such as "a -> b -> a". seen keeps each parameter
// from being explored twice. nullopt means start is on no cycle.
std::optional<std::string> cyclePath(const std::vector<Parameter>& parameters, const NameIndex& index,
                                     std::size_t start) {
  std::vector<bool> seen(parameters.size(), false);
  std::vector<std::pair<std::size_t, std::size_t>> stack{{start, 0}};
  while (!stack.empty()) {
    auto& [position, next] = stack.back();
    const auto& names = parameters[position].expression.names();
    if (next >= names.size()) {
      stack.pop_back();
      continue;
    }
    const auto found = index.position(names[next++]);
    if (!found) continue;
    if (*found == start) {
      std::string path;
      for (const auto& entry : stack) path += parameters[entry.first].name + " -> ";
      return path + parameters[start].name;
    }
    if (seen[*found]) continue;
    seen[*found] = true;
    stack.push_back({*found, 0});
  }
  return std::nullopt;
}

void reevaluate(Parameter& parameter, const NameIndex& index) {
  // An empty expression means the text could not be parsed. Reparsing unreadText recovers the
  // parse message.
  if (parameter.expression.isEmpty()) {
    auto again = Expression::parse(parameter.unreadText);
    parameter.error = core::isError(again) ? core::errorOf(again).message : std::string("a value is needed");
    return;
  }
  // The first name in names() order that is unknown or has an error decides the message, before
  // anything is evaluated.
  for (const std::string& name : parameter.expression.names()) {
    const Parameter* read = index.find(name);
    if (!read) {
      parameter.error = "unknown parameter " + core::quoted(name);
      return;
    }
    if (read->error) {
      parameter.error = readsWithoutValue(name);
      return;
    }
  }
  // A plain pass with no unit insertion, so the stored expression is left as it is.
  auto value = parameter.expression.evaluate(lookupWith(index), parameter.dimension, core::quoted(parameter.name));
  if (core::isError(value)) {
    parameter.error = core::errorOf(value).message;
    return;
  }
  parameter.value = core::valueOf(value);
  parameter.error.reset();
}

void failUnordered(std::vector<Parameter>& parameters, const NameIndex& index, const std::vector<std::size_t>& leftOut,
                   std::vector<std::size_t>& touched) {
  std::vector<bool> isLeftOut(parameters.size(), false);
  for (std::size_t p : leftOut) isLeftOut[p] = true;
  for (std::size_t p : leftOut) {
    Parameter& parameter = parameters[p];
    if (auto path = cyclePath(parameters, index, p)) {
      parameter.error = "circular reference: " + *path;
    } else {
      parameter.error = "it reads a parameter that has no value";
      for (const std::string& name : parameter.expression.names()) {
        const auto at = index.position(name);
        if (at && isLeftOut[*at]) {
          parameter.error = readsWithoutValue(name);
          break;
        }
      }
    }
    touched.push_back(p);
  }
}

Changes changesBetween(const std::vector<Parameter>& before, const std::vector<Parameter>& after,
                       const std::vector<std::size_t>& touched) {
  // Parameters are matched by id, not by position, so an id missing from before counts as changed.
  std::unordered_map<std::uint64_t, const Parameter*> old;
  for (const Parameter& p : before) old.emplace(p.id, &p);
  Changes changes;
  for (std::size_t position : touched) {
    const Parameter& now = after[position];
    auto it = old.find(now.id);
    // Exact comparison: a NaN value always counts as changed.
    const bool changed = it == old.end() || !(it->second->value.value == now.value.value) ||
                         it->second->value.dimension != now.value.dimension || !sameError(it->second->error, now.error);
    if (changed) changes.changed.push_back(now.id);
  }
  return changes;
}

core::Error parameterError(const std::vector<Parameter>& parameters, std::uint64_t id, const std::string& message) {
  // Prefixes the quoted name when the id is found, otherwise returns the message alone.
  if (auto p = positionOfId(parameters, id)) return refused(core::quoted(parameters[*p].name) + ": " + message);
  return refused(message);
}

namespace {

// Step 1 of the pass: parse every new text into the candidate.
core::Result<std::map<std::size_t, std::string>> recordPairs(
    std::vector<Parameter>& candidate, const std::vector<std::pair<std::uint64_t, std::string>>& pairs) {
  // Keyed by position, so a later pair for the same id replaces the earlier text. The first
  // unknown id or parse error refuses the whole batch and leaves the candidate partly edited.
  std::map<std::size_t, std::string> recorded;
  for (const auto& [id, text] : pairs) {
    auto position = positionOfId(candidate, id);
    if (!position) return refused("no such parameter");
    auto parsed = Expression::parse(text);
    if (core::isError(parsed)) return parameterError(candidate, id, core::errorOf(parsed).message);
    candidate[*position].expression = core::valueOf(parsed);
    // Clearing unreadText means this parameter's stored text now parses.
    candidate[*position].unreadText.clear();
    recorded[*position] = text;
  }
  return recorded;
}

// True when p reads a parameter already recomputed in this pass.
bool readsOneOf(const Parameter& p, const NameIndex& index, const std::vector<bool>& done) {
  for (const std::string& name : p.expression.names()) {
    const auto at = index.position(name);
    if (at && done[*at]) return true;
  }
  return false;
}

}  // namespace

core::Result<Changes> evaluateParameters(const DesignUnits& units, const std::vector<Parameter>& current,
                                         std::vector<Parameter>& candidate,
                                         const std::vector<std::pair<std::uint64_t, std::string>>& pairs) {
  auto recordedOrError = recordPairs(candidate, pairs);
  if (core::isError(recordedOrError)) return core::errorOf(recordedOrError);
  const auto& recorded = core::valueOf(recordedOrError);
  const NameIndex index(candidate);
  // Only changed parameters are checked for cycles here. Cycles elsewhere are reported by
  // failUnordered rather than refused.
  for (const auto& [position, text] : recorded) {
    if (auto path = cyclePath(candidate, index, position))
      return refused(core::quoted(candidate[position].name) + " would depend on itself: " + *path);
  }
  const EvaluationOrder order = evaluationOrder(candidate, index);
  const Lookup lookup = lookupWith(index);
  std::vector<bool> done(candidate.size(), false);
  std::vector<std::size_t> touched;
  // In this order every parameter that is read comes before its readers, so done already covers
  // everything upstream.
  for (std::size_t position : order.order) {
    Parameter& p = candidate[position];
    auto given = recorded.find(position);
    if (given != recorded.end()) {
      auto result = evaluateText(given->second, p.dimension, units, lookup);
      // A new text that fails refuses the whole call, while a re-evaluated reader only records its
      // error.
      if (core::isError(result)) return parameterError(candidate, p.id, core::errorOf(result).message);
      p.expression = core::valueOf(result).expression;
      p.value = core::valueOf(result).value;
      p.error.reset();
    } else if (readsOneOf(p, index, done)) {
      reevaluate(p, index);
    } else {
      // Neither given nor affected, so it is not marked done and not reported.
      continue;
    }
    done[position] = true;
    touched.push_back(position);
  }
  // Left-out parameters are counted as touched, so their new errors show up in the changes.
  failUnordered(candidate, index, order.leftOut, touched);
  return changesBetween(current, candidate, touched);
}

}  // namespace torv::kest::params
