/*
 * Keeps a design's parameter records in one vector and carries out every edit on it: adding,
 * loading, changing expressions, renaming, removing and the display setters. Edits that change
 * expressions build a candidate copy, pass it to evaluateParameters together with the current
 * records, and swap it in only when that succeeds, so a refused edit leaves the table as it was.
 * load appends records unevaluated and marked "not evaluated yet"; evaluateAll then computes
 * values along evaluationOrder and fails the records left out of it. Ids come from an IdSource,
 * which can only be set while the table is empty, or from the table's own counter.
 */
#include "torv/params/parameter_table.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "parameter_evaluation.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/params/literal.hpp"

namespace torv::kest::params {
namespace {

using core::refused;

// binary_search requires names() to be sorted by std::less; the transparent comparator lets a
// string_view be searched without building a string.
bool reads(const Parameter& p, std::string_view name) {
  const auto& names = p.expression.names();
  return std::binary_search(names.begin(), names.end(), name, std::less<>());
}

bool isBaseDimension(Dimension d) { return d == kLength || d == kAngle || d == kMass || d == kTime; }

}  // namespace

// Joins with commas and puts "and" before the last name: {"a","b","c"} gives "a, b and c", a
// single name comes back alone, and an empty list gives "".
std::string joinNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

ParameterTable::ParameterTable(const DesignUnits& units) : units_(units) {}

// Returns false and keeps the old source once any record exists.
bool ParameterTable::setIdSource(IdSource* source) {
  if (!parameters_.empty()) return false;
  ids_ = source;
  return true;
}

Parameter* ParameterTable::find(std::uint64_t id) {
  for (Parameter& p : parameters_)
    if (p.id == id) return &p;
  return nullptr;
}

const Parameter* ParameterTable::findById(std::uint64_t id) const {
  for (const Parameter& p : parameters_)
    if (p.id == id) return &p;
  return nullptr;
}

const Parameter* ParameterTable::findByName(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

// An empty result means the name is acceptable; `self` is the id allowed to hold it already, and
// add and load pass 0, which no record can have because load refuses 0 and drawId skips it.
std::string ParameterTable::checkName(std::string_view name, std::uint64_t self) const {
  std::string problem = nameProblem(name);
  if (!problem.empty()) return problem;
  const Parameter* other = findByName(name);
  if (other && other->id != self) return "there is already a parameter named " + core::quoted(name);
  return {};
}

// Tries d1, d2, d3 and so on, returning the first one no record uses; it ends because the table
// holds finitely many names.
std::string ParameterTable::freeName() const {
  for (std::int64_t n = 1;; ++n) {
    std::string name = "d" + core::integerText(n);
    if (!findByName(name)) return name;
  }
}

// Only direct readers; a record whose expression names itself is listed as its own reader.
std::vector<std::uint64_t> ParameterTable::readersOf(std::uint64_t id) const {
  const Parameter* read = findById(id);
  if (!read) return {};
  std::vector<std::uint64_t> readers;
  for (const Parameter& p : parameters_)
    if (reads(p, read->name)) readers.push_back(p.id);
  return readers;
}

std::vector<std::uint64_t> ParameterTable::dependantsOf(std::uint64_t id) const {
  const Parameter* given = findById(id);
  if (!given) return {};
  // Marks spread along the order: a record joins when any name it reads resolves to a marked
  // position, so with b reading a and c reading b the result is [b, c] if b comes before c in that
  // order. Positions in leftOut are never visited.
  const NameIndex index(parameters_);
  std::vector<bool> marked(parameters_.size(), false);
  // The position comes from pointer arithmetic, which is valid because findById returns a pointer
  // into parameters_.
  const std::size_t start = static_cast<std::size_t>(given - parameters_.data());
  marked[start] = true;
  std::vector<std::uint64_t> dependants;
  for (std::size_t position : evaluationOrder(parameters_, index).order) {
    if (position == start) continue;
    const Parameter& p = parameters_[position];
    const bool readsMarked = std::any_of(p.expression.names().begin(), p.expression.names().end(), [&](const auto& n) {
      const auto at = index.position(n);
      return at && marked[*at];
    });
    if (!readsMarked) continue;
    marked[position] = true;
    dependants.push_back(p.id);
  }
  return dependants;
}

std::string ParameterTable::valueText(std::uint64_t id) const {
  const Parameter* p = findById(id);
  if (!p) return {};
  // The record's own unit replaces the design unit only for its base dimension; derived dimensions
  // and records without a unit show in design units.
  DesignUnits shown = units_;
  if (p->unit && isBaseDimension(p->unit->dimension)) {
    const Dimension d = p->unit->dimension;
    (d == kLength ? shown.length : d == kAngle ? shown.angle : d == kMass ? shown.mass : shown.time) = p->unit;
  }
  return formatQuantity(p->value, shown, FormatOptions{true, -1, true});
}

Lookup ParameterTable::lookup() const {
  // A snapshot of its own: a lookup kept past an edit answers with the values
  // of its time instead of reading records that the edit replaced.
  auto values = std::make_shared<std::unordered_map<std::string, Quantity>>();
  for (const Parameter& p : parameters_) values->emplace(p.name, p.value);
  return [values = std::shared_ptr<const std::unordered_map<std::string, Quantity>>(values)](
             std::string_view name) -> core::Result<Quantity> {
    // The map key is std::string with the default hash, so the view must be copied to search it.
    auto it = values->find(std::string(name));
    if (it == values->end()) return core::notFound("unknown parameter " + core::quoted(name));
    return it->second;
  };
}

std::uint64_t ParameterTable::drawId() {
  // Loops until a nonzero id that no record holds turns up.
  for (;;) {
    const std::uint64_t candidate = ids_ ? ids_->nextId() : nextId_++;
    // The own counter wraps to 0 after a loaded id at the top of the range and
    // then climbs through ids in use; neither may be handed out.
    if (candidate != 0 && !findById(candidate)) return candidate;
  }
}

core::Result<Changes> ParameterTable::evaluateWith(std::vector<Parameter> candidate,
                                                   const std::vector<std::pair<std::uint64_t, std::string>>& pairs) {
  // The candidate is checked against the untouched parameters_ and only moved in after success.
  auto changes = evaluateParameters(units_, parameters_, candidate, pairs);
  if (!core::isError(changes)) parameters_ = std::move(candidate);
  return changes;
}

core::Result<std::uint64_t> ParameterTable::add(int kind, std::string_view name, Dimension dimension,
                                                std::string_view text, std::string_view comment) {
  Parameter record;
  record.kind = static_cast<Parameter::Kind>(kind);
  record.name = name.empty() ? freeName() : std::string(name);
  record.dimension = dimension;
  record.comment = std::string(comment);
  record.value = Quantity{0, dimension};
  // The name is checked before an id is drawn, so a refused name uses no id; a failed evaluation
  // further down still uses one.
  const std::string problem = checkName(record.name, 0);
  if (!problem.empty()) return refused(problem);
  record.id = drawId();
  const std::uint64_t id = record.id;
  std::vector<Parameter> candidate = parameters_;
  candidate.push_back(std::move(record));
  auto changes = evaluateWith(std::move(candidate), {{id, std::string(text)}});
  if (core::isError(changes)) return core::errorOf(changes);
  return id;
}

core::Result<bool> ParameterTable::load(std::uint64_t id, int kind, std::string_view name, Dimension dimension,
                                        std::string_view text, std::string_view comment, bool favourite,
                                        const Unit* unit) {
  if (id == 0 || findById(id)) return refused("a parameter's id is missing or used twice");
  const std::string problem = checkName(name, 0);
  if (!problem.empty()) return refused(problem);
  Parameter record;
  record.id = id;
  record.kind = static_cast<Parameter::Kind>(kind);
  record.name = std::string(name);
  record.dimension = dimension;
  record.comment = std::string(comment);
  record.favourite = favourite;
  // A unit of another dimension is dropped without a refusal, leaving the record to show in design
  // units.
  record.unit = unit && unit->dimension == dimension ? unit : nullptr;
  record.value = Quantity{0, dimension};
  auto parsed = Expression::parse(text);
  // Text that does not parse is kept as unreadText so that evaluation can report it instead of
  // losing it.
  if (core::isError(parsed))
    record.unreadText = std::string(text);
  else
    record.expression = core::valueOf(parsed);
  record.error = "not evaluated yet";
  parameters_.push_back(std::move(record));
  // Moving the counter past every loaded id keeps drawId from handing out one again.
  if (ids_)
    ids_->reservePast(id);
  else
    nextId_ = std::max(nextId_, id + 1);
  return true;
}

core::Result<Changes> ParameterTable::setExpression(std::uint64_t id, std::string_view text) {
  return setExpressions({{id, std::string(text)}});
}

core::Result<Changes> ParameterTable::setExpressions(const std::vector<std::pair<std::uint64_t, std::string>>& pairs) {
  std::vector<std::uint64_t> ids;
  for (const auto& pair : pairs) ids.push_back(pair.first);
  // Sorting puts equal ids side by side: ids [7, 3, 7] become [3, 7, 7] and are refused.
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
    return refused("a parameter is given two expressions at once");
  return evaluateWith(parameters_, pairs);
}

core::Result<bool> ParameterTable::remove(std::uint64_t id, const std::vector<std::string>& otherUsers) {
  const Parameter* p = findById(id);
  if (!p) return refused("no such parameter");
  std::vector<std::string> users;
  // Readers are named first, then the caller's other users; any of them blocks deletion.
  for (std::uint64_t reader : readersOf(id)) users.push_back(findById(reader)->name);
  users.insert(users.end(), otherUsers.begin(), otherUsers.end());
  if (!users.empty()) return refused(core::quoted(p->name) + " is used by " + joinNames(users) + " and cannot be deleted");
  // p is still valid here because nothing above changes the vector.
  parameters_.erase(parameters_.begin() + (p - parameters_.data()));
  return true;
}

core::Result<Changes> ParameterTable::rename(std::uint64_t id, std::string_view newName) {
  Parameter* renamed = find(id);
  if (!renamed) return refused("no such parameter");
  // A rename to the same name succeeds with no changes.
  if (renamed->name == newName) return Changes{};
  const std::string problem = checkName(newName, id);
  if (!problem.empty()) return refused(problem);
  // Every rewrite is parsed before anything changes.
  std::vector<std::pair<std::size_t, Expression>> rewritten;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    const Parameter& p = parameters_[i];
    // Readers are matched on the old name, which is why the record itself is renamed only after
    // all rewrites.
    if (!reads(p, renamed->name)) continue;
    auto parsed = Expression::parse(p.expression.replaceName(renamed->name, newName));
    if (core::isError(parsed))
      return refused(core::quoted(p.name) + " could not be rewritten: " + core::errorOf(parsed).message);
    rewritten.emplace_back(i, core::valueOf(parsed));
  }
  Changes changes;
  // Only expressions are rewritten; values are not re-evaluated and only the rewritten readers
  // appear in the changes.
  for (auto& [position, expression] : rewritten) {
    parameters_[position].expression = std::move(expression);
    changes.changed.push_back(parameters_[position].id);
  }
  renamed->name = std::string(newName);
  return changes;
}

bool ParameterTable::setComment(std::uint64_t id, std::string_view comment) {
  Parameter* p = find(id);
  if (p) p->comment = std::string(comment);
  return p != nullptr;
}

bool ParameterTable::setFavourite(std::uint64_t id, bool favourite) {
  Parameter* p = find(id);
  if (p) p->favourite = favourite;
  return p != nullptr;
}

core::Result<bool> ParameterTable::setUnit(std::uint64_t id, const Unit* unit) {
  Parameter* p = find(id);
  if (!p) return refused("no such parameter");
  // A null unit passes and clears the record's display unit.
  if (unit && unit->dimension != p->dimension)
    return refused(core::quoted(p->name) + " is " + dimensionName(p->dimension) + " and cannot be shown in " +
                   std::string(unit->symbol) + " (" + dimensionName(unit->dimension) + ")");
  p->unit = unit;
  return true;
}

Changes ParameterTable::evaluateAll() {
  // The copy lets changesBetween compare old and new records at the same positions, which holds
  // because no record is added or removed here.
  const std::vector<Parameter> before = parameters_;
  const NameIndex index(parameters_);
  const EvaluationOrder order = evaluationOrder(parameters_, index);
  for (std::size_t position : order.order) reevaluate(parameters_[position], index);
  std::vector<std::size_t> touched = order.order;
  // Records in or behind a cycle are failed and appended to touched so their changes are reported
  // too.
  failUnordered(parameters_, index, order.leftOut, touched);
  return changesBetween(before, parameters_, touched);
}

}  // namespace torv::kest::params
