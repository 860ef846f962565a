// Seeded random edit sequences on a parameter table, with names drawn from a
// small set so that edits collide, read each other and form cycles. After
// every step the table's invariants are checked, and every refused edit must
// leave the table exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "parameter_evaluation.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/params/parameter_table.hpp"

namespace torv::kest::params {
namespace {

using testing::Dice;

// Hands out ids upward from 1. reservePast moves the counter beyond any id the table reports, and
// leaves it alone for ids below it.
class CountingIds : public IdSource {
 public:
  std::uint64_t nextId() override { return next_++; }
  void reservePast(std::uint64_t id) override {
    if (id >= next_) next_ = id + 1;
  }
  std::uint64_t next_ = 1;
};

// Few names, so edits collide. They include the empty name, which asks the table for a generated
// dN name that can clash with d1, a unit symbol, and names that start with a digit or hold a
// hyphen, so refused names turn up beside accepted ones.
const char* const kNames[] = {"a", "b", "c", "d", "e", "d1", "", "mm", "1x", "a-b"};
// Texts read one another so that cycles form, for example "b * 2" set on a together with "a" on b.
// There are also refusals and odd inputs: a lone "(", an empty text, division by zero, two bare
// words, an angle, and a huge number with a unit.
const char* const kTexts[] = {
    "1 mm", "2", "a", "b * 2", "a + b", "c + 1 mm", "if(a > b; a; b)", "sqrt(a * b)", "a + d1", "e",
    "1 / 0", "x y", "", "30 deg", "min(a; b; 3)", "d - c", "a * a / 1 mm", "(", "e + a", "2 * d", "1e308 ft", "b"};
// kLength is listed twice, so half of all draws are lengths.
const Dimension kDimensions[] = {kLength, kLength, kNumber, kAngle};

// Every field of every record, values bit for bit: equal dumps mean an
// unchanged table.
std::string dump(const ParameterTable& table) {
  // The design precision comes first, so a change to the units also shows in the dump.
  std::string s = core::integerText(table.units().precision) + "\n";
  for (const Parameter& p : table.parameters()) {
    // The value goes in as its raw bits through bit_cast, so 0.0 and -0.0, or two values that only
    // round alike, still differ. The cast to int64 keeps the text one-to-one even when the top bit
    // is set.
    s += core::integerText(static_cast<std::int64_t>(p.id)) + "|" + p.name + "|" + core::integerText(p.kind) + "|" +
         dimensionName(p.dimension) + "|" + (p.unit ? std::string(p.unit->symbol) : "-") + "|" +
         p.expression.text() + "|" + p.unreadText + "|" + p.comment + "|" + (p.favourite ? "f" : "-") + "|" +
         core::integerText(static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(p.value.value))) + "|" +
         dimensionName(p.value.dimension) + "|" + (p.error ? "E:" + *p.error : "-") + "\n";
  }
  return s;
}

// The house style for refusals: the refused code, a non-empty message, no capital first letter and
// no closing period.
void expectHouseRefusal(const core::Error& e) {
  EXPECT_EQ(e.code, core::code::refused) << e.message;
  ASSERT_FALSE(e.message.empty());
  EXPECT_FALSE(e.message.front() >= 'A' && e.message.front() <= 'Z') << e.message;
  EXPECT_NE(e.message.back(), '.') << e.message;
}

class TableFuzz {
 public:
  // counter_ is declared before table_, so it is built first and destroyed last, and it outlives
  // the pointer the table keeps. Even seeds install it; odd seeds leave the table on its own
  // counter.
  TableFuzz(std::uint32_t seed, bool withSource) : dice_(seed), table_(testing::millimetreDesign()) {
    if (withSource) table_.setIdSource(&counter_);
  }

  void step();
  void checkInvariants(bool afterEvaluateAll) const;
  // The edits so far, one a line, to replay a failing sequence.
  [[nodiscard]] const std::string& log() const { return log_; }
  [[nodiscard]] std::string dumped() const { return dump(table_); }

 private:
  // Usually an existing id. When the table is empty, or on one draw in eight, it returns any id
  // below 40 instead, so unknown ids and id 0 are also tried.
  std::uint64_t someId() {
    const auto& ps = table_.parameters();
    if (ps.empty() || dice_.chance(8)) return dice_.below(40);
    return ps[dice_.below(ps.size())].id;
  }
  template <class T>
  void expectRefusalKeepsTable(const core::Result<T>& r, const std::string& before) {
    if (!core::isError(r)) return;
    expectHouseRefusal(core::errorOf(r));
    EXPECT_EQ(dump(table_), before) << core::errorOf(r).message;
  }
  // Every id reported as changed must still exist and must appear only once.
  void expectChangesExist(const core::Result<Changes>& r) const {
    if (core::isError(r)) return;
    std::set<std::uint64_t> seen;
    for (std::uint64_t id : core::valueOf(r).changed) {
      EXPECT_NE(table_.findById(id), nullptr);
      EXPECT_TRUE(seen.insert(id).second) << "id " << id << " listed twice";
    }
  }
  // A fresh NameIndex gives cyclePath the table as it stands now. An unknown id checks nothing.
  void expectNotOnACycle(std::uint64_t id) const {
    const auto& ps = table_.parameters();
    const NameIndex index(ps);
    for (std::size_t i = 0; i < ps.size(); ++i)
      if (ps[i].id == id) {
        EXPECT_FALSE(cyclePath(ps, index, i).has_value()) << ps[i].name;
      }
  }
  void add();
  void load();
  void setExpressions();

  Dice dice_;
  CountingIds counter_;
  ParameterTable table_;
  std::uint64_t largestId_ = 0;
  std::string log_;
  // A rename evaluates nothing, so it can close a cycle through a name that
  // a loaded parameter read before it existed; the members keep their state
  // until the next evaluation.
  bool renamedSinceEvaluateAll_ = false;
};

void TableFuzz::add() {
  // One draw per statement: the order of arguments is unspecified.
  const std::string name = dice_.pick(kNames);
  const Dimension dimension = dice_.pick(kDimensions);
  const std::string text = dice_.pick(kTexts);
  const std::string before = dump(table_);
  log_ += "add " + name + " (" + dimensionName(dimension) + ") = " + text + "\n";
  // The comment is always empty. The kind is user, whereas load uses model.
  auto r = table_.add(Parameter::user, name, dimension, text, "");
  expectRefusalKeepsTable(r, before);
  if (core::isError(r)) return;
  // Ids from add must rise strictly, across both id sources. largestId_ also follows loaded ids,
  // so an add must go past them as well.
  EXPECT_GT(core::valueOf(r), largestId_) << "an id was handed out twice";
  largestId_ = core::valueOf(r);
  expectNotOnACycle(core::valueOf(r));
}

void TableFuzz::load() {
  // Ids below 40 include 0 and ids already used; the table test shows load refusing both.
  const std::uint64_t id = dice_.below(40);
  const std::string name = dice_.pick(kNames);
  const Dimension dimension = dice_.pick(kDimensions);
  const std::string text = dice_.pick(kTexts);
  const bool favourite = dice_.chance(2);
  // The unit is drawn without regard to the dimension. The table test shows load dropping a unit
  // of the wrong dimension.
  const Unit* unit = dice_.chance(2) ? inch() : nullptr;
  const std::string before = dump(table_);
  log_ += "load " + core::integerText(static_cast<std::int64_t>(id)) + " " + name + " (" + dimensionName(dimension) +
          ") = " + text + "\n";
  auto r = table_.load(id, Parameter::model, name, dimension, text, "c", favourite, unit);
  expectRefusalKeepsTable(r, before);
  if (!core::isError(r)) largestId_ = std::max(largestId_, id);
}

void TableFuzz::setExpressions() {
  std::vector<std::pair<std::uint64_t, std::string>> pairs;
  // n is below(3) plus one unless chance(4) hits, so from 0 to 3 pairs. For example, 2 and a miss
  // give 3 pairs. An empty batch is tried, and someId may repeat an id within one batch.
  for (std::size_t n = dice_.below(3) + (dice_.chance(4) ? 0 : 1); n > 0; --n)
  {
    const std::uint64_t id = someId();
    pairs.emplace_back(id, dice_.pick(kTexts));
  }
  const std::string before = dump(table_);
  for (const auto& [id, text] : pairs) log_ += "set " + core::integerText(static_cast<std::int64_t>(id)) + " = " + text + "\n";
  // A refused batch must leave every parameter unchanged, not just the one whose text failed.
  auto r = table_.setExpressions(pairs);
  expectRefusalKeepsTable(r, before);
  expectChangesExist(r);
  // Only after success: no edited parameter may now sit on a cycle.
  if (!core::isError(r))
    for (const auto& pair : pairs) expectNotOnACycle(pair.first);
}

// Of the nine outcomes, two add, one loads, two set expressions, and one each renames, removes,
// sets a unit and evaluates everything. add, load and setExpressions take their own snapshot after
// their draws.
void TableFuzz::step() {
  const std::string before = dump(table_);
  switch (dice_.below(9)) {
    case 0:
    case 1: return add();
    case 2: return load();
    case 3:
    case 4: return setExpressions();
    case 5: {
      const std::uint64_t id = someId();
      const std::string name = dice_.pick(kNames);
      log_ += "rename " + core::integerText(static_cast<std::int64_t>(id)) + " " + name + "\n";
      auto r = table_.rename(id, name);
      expectRefusalKeepsTable(r, before);
      // An accepted rename may close a cycle that stays unreported until evaluation, so the
      // left-out check is paused.
      if (!core::isError(r)) renamedSinceEvaluateAll_ = true;
      return expectChangesExist(r);
    }
    case 6: {
      // One removal in four also names an outside reader, Extrude1.
      const std::vector<std::string> others = dice_.chance(4) ? std::vector<std::string>{"Extrude1"}
                                                               : std::vector<std::string>{};
      const std::uint64_t id = someId();
      log_ += "remove " + core::integerText(static_cast<std::int64_t>(id)) + "\n";
      return expectRefusalKeepsTable(table_.remove(id, others), before);
    }
    case 7: {
      const std::uint64_t id = someId();
      // degree or inch with no regard to the dimension, so mismatched units must be refused
      // without change.
      auto r = table_.setUnit(id, dice_.chance(2) ? degree() : inch());
      expectRefusalKeepsTable(r, before);
      return;
    }
    default: {
      log_ += "evaluateAll\n";
      // evaluateAll cannot refuse. It recomputes every value and error, which makes the full check
      // with stored values possible.
      const Changes changes = table_.evaluateAll();
      renamedSinceEvaluateAll_ = false;
      expectChangesExist(changes);
      return checkInvariants(true);
    }
  }
}

// Ids unique and non-zero, names valid and unique, units and values of the
// parameter's dimension, values finite; the evaluation order puts every
// parameter after what it reads, and whatever is left out carries an error.
void TableFuzz::checkInvariants(bool afterEvaluateAll) const {
  const auto& ps = table_.parameters();
  std::set<std::uint64_t> ids;
  std::set<std::string> names;
  for (const Parameter& p : ps) {
    SCOPED_TRACE(p.name);
    EXPECT_NE(p.id, 0u);
    EXPECT_TRUE(ids.insert(p.id).second);
    EXPECT_TRUE(names.insert(p.name).second);
    EXPECT_EQ(nameProblem(p.name), "");
    if (p.unit) {
      EXPECT_EQ(p.unit->dimension, p.dimension);
    }
    EXPECT_EQ(p.value.dimension, p.dimension);
    EXPECT_TRUE(std::isfinite(p.value.value));
    // A parameter holds either a parsed expression or the text that could not be read, never both.
    if (!p.expression.isEmpty()) {
      EXPECT_EQ(p.unreadText, "");
    }
    // Every existing parameter shows some value text; the table test shows an unknown id giving
    // "".
    EXPECT_FALSE(table_.valueText(p.id).empty());
  }
  const NameIndex index(ps);
  const EvaluationOrder order = evaluationOrder(ps, index);
  EXPECT_EQ(order.order.size() + order.leftOut.size(), ps.size());
  // A left-out parameter keeps rank ps.size(), which is above every real rank. If something in the
  // order read it, EXPECT_LT would fail. With 3 parameters and c left out, a reader at rank 1
  // would need 3 < 1.
  std::vector<std::size_t> rank(ps.size(), ps.size());
  for (std::size_t i = 0; i < order.order.size(); ++i) rank[order.order[i]] = i;
  for (std::size_t position : order.order)
    for (const std::string& name : ps[position].expression.names())
      if (auto read = index.position(name)) {
        EXPECT_LT(rank[*read], rank[position]) << ps[position].name;
      }
  if (!renamedSinceEvaluateAll_) {
    for (std::size_t position : order.leftOut) EXPECT_TRUE(ps[position].error.has_value()) << ps[position].name;
  }
  if (!afterEvaluateAll) return;
  // After a full evaluation, a parameter without an error reads only
  // parameters without one, and its value is what its expression gives now.
  const Lookup now = table_.lookup();
  for (const Parameter& p : ps) {
    if (p.error) continue;
    for (const std::string& name : p.expression.names()) {
      const Parameter* read = table_.findByName(name);
      ASSERT_NE(read, nullptr) << p.name << " reads " << name;
      EXPECT_FALSE(read->error.has_value()) << p.name << " reads " << name;
    }
    auto value = p.expression.evaluate(now, p.dimension, "");
    ASSERT_FALSE(core::isError(value)) << p.name << ": " << core::errorOf(value).message;
    // Exact equality: the stored value must be what evaluating the expression gives now, bit for
    // bit.
    EXPECT_EQ(core::valueOf(value).value, p.value.value) << p.name;
  }
}

TEST(ParameterTableFuzz, RandomEditsKeepTheInvariants) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + core::integerText(seed));
    // Even seeds give the table the counting id source; odd seeds keep the table's own counter.
    TableFuzz fuzz(seed, seed % 2 == 0);
    // Steps stop at the first failure, so the log ends with the edit that broke things.
    for (int i = 0; i < 60 && !::testing::Test::HasFailure(); ++i) {
      fuzz.step();
      fuzz.checkInvariants(false);
    }
    if (::testing::Test::HasFailure()) {
      // One report carries the edits and the final table. The return keeps later seeds from piling
      // failures on top of it.
      ADD_FAILURE() << "edits:\n" << fuzz.log() << "table:\n" << fuzz.dumped();
      return;
    }
  }
}

}  // namespace
}  // namespace torv::kest::params
