#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/params/expression.hpp"
#include "torv/params/id_source.hpp"
#include "torv/params/parameter.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::params {

// A design's parameters in table order, kept evaluated in dependency order.
// Every refused edit leaves the table exactly as it was (an `add` refused
// after drawing its id has used that id).
class ParameterTable {
 public:
  explicit ParameterTable(const DesignUnits& units);

  // Only while the table is empty; the source is not owned.
  bool setIdSource(IdSource* source);
  // Points a copied or restored table at its new owner's source, which must
  // already be past every id the table holds (a copy keeps the pointer of
  // the table it was copied from).
  void rebindIdSource(IdSource* source) { ids_ = source; }

  // The design's units: bare numbers typed later are read in them, values
  // are shown in them. Nothing is evaluated again when they change.
  [[nodiscard]] const DesignUnits& units() const { return units_; }
  void setUnits(const DesignUnits& units) { units_ = units; }

  [[nodiscard]] const std::vector<Parameter>& parameters() const { return parameters_; }
  [[nodiscard]] const Parameter* findById(std::uint64_t id) const;
  [[nodiscard]] const Parameter* findByName(std::string_view name) const;
  // Empty when `name` may be used by the parameter `self` (0: by a new one).
  [[nodiscard]] std::string checkName(std::string_view name, std::uint64_t self) const;
  // The first of d1, d2, d3 ... that no parameter has.
  [[nodiscard]] std::string freeName() const;
  // Ids of the parameters that name this one, in table order.
  [[nodiscard]] std::vector<std::uint64_t> readersOf(std::uint64_t id) const;
  // Ids of the parameters that read this one directly or through others, in
  // evaluation order; never those in or behind a cycle.
  [[nodiscard]] std::vector<std::uint64_t> dependantsOf(std::uint64_t id) const;
  // The value in its unit or the design's, trimmed, with its label.
  [[nodiscard]] std::string valueText(std::uint64_t id) const;
  // Answers names with the values as they stand now. The lookup holds its own
  // copy, so it stays valid (and unchanged) after the table changes.
  [[nodiscard]] Lookup lookup() const;

  // An empty name takes freeName(). Returns the new id.
  [[nodiscard]] core::Result<std::uint64_t> add(int kind, std::string_view name, Dimension dimension,
                                                std::string_view text, std::string_view comment);
  // Appends a record read from a design file without evaluating it.
  [[nodiscard]] core::Result<bool> load(std::uint64_t id, int kind, std::string_view name, Dimension dimension,
                                        std::string_view text, std::string_view comment, bool favourite,
                                        const Unit* unit);
  [[nodiscard]] core::Result<Changes> setExpression(std::uint64_t id, std::string_view text);
  [[nodiscard]] core::Result<Changes> setExpressions(const std::vector<std::pair<std::uint64_t, std::string>>& pairs);
  // `otherUsers` names further things that read the parameter (features).
  [[nodiscard]] core::Result<bool> remove(std::uint64_t id, const std::vector<std::string>& otherUsers);
  // Rewrites every expression that reads the old name; values stay.
  [[nodiscard]] core::Result<Changes> rename(std::uint64_t id, std::string_view newName);
  bool setComment(std::uint64_t id, std::string_view comment);
  bool setFavourite(std::uint64_t id, bool favourite);
  [[nodiscard]] core::Result<bool> setUnit(std::uint64_t id, const Unit* unit);
  // Evaluates every parameter again; after loading a design file.
  Changes evaluateAll();

 private:
  Parameter* find(std::uint64_t id);
  std::uint64_t drawId();
  core::Result<Changes> evaluateWith(std::vector<Parameter> candidate,
                                     const std::vector<std::pair<std::uint64_t, std::string>>& pairs);

  DesignUnits units_;
  std::vector<Parameter> parameters_;
  std::uint64_t nextId_ = 1;  // used only while no id source is set
  IdSource* ids_ = nullptr;
};

// "a", "a and b", "a, b and c".
[[nodiscard]] std::string joinNames(const std::vector<std::string>& names);

}  // namespace torv::kest::params
