/*
 * Unit tests of ParameterTable's edits (add, load, setExpression(s), rename, remove, setUnit) and
 * of the evaluation helpers NameIndex and evaluationOrder. A fixture holds one millimetre-design
 * table, with helpers that add or load and fail the test on a refusal. Each test builds a small
 * graph of readers, then checks values, the changed-id lists, the error strings kept on parameters
 * and the exact refusal texts. Ids come from the table's own counter unless an IdSource is
 * installed; a load passes its id to whichever counter is in use, and later adds go past it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "parameter_evaluation.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/params/parameter_table.hpp"

namespace torv::kest::params {
namespace {

using testing::expectError;
namespace code = core::code;
using Ids = std::vector<std::uint64_t>;

// The design's allocator: one counter for every id.
class Counter : public IdSource {
 public:
  // Starts at the given id; reservePast moves it beyond any larger loaded id.
  explicit Counter(std::uint64_t next) : next_(next) {}
  std::uint64_t nextId() override { return next_++; }
  void reservePast(std::uint64_t id) override {
    if (id >= next_) next_ = id + 1;
  }
  std::uint64_t next_;
};

class ParameterTableTest : public ::testing::Test {
 protected:
  // gtest's ASSERT only works in functions that return void, so this uses EXPECT. On a refusal it
  // returns 0, and findById(0) then finds nothing.
  std::uint64_t added(std::string_view name, std::string_view text, Dimension d = kLength) {
    auto r = table.add(Parameter::user, name, d, text, "");
    EXPECT_FALSE(core::isError(r)) << name << ": " << core::errorOf(r).message;
    return core::isError(r) ? 0 : core::valueOf(r);
  }
  // The name must exist: the pointer is dereferenced unchecked.
  const Parameter& named(std::string_view name) { return *table.findByName(name); }
  // An ASSERT here returns only from this helper, so the calling test goes on after a failed load.
  void loaded(std::uint64_t id, std::string_view name, std::string_view text, Dimension d = kLength) {
    auto r = table.load(id, Parameter::user, name, d, text, "", false, nullptr);
    ASSERT_FALSE(core::isError(r)) << core::errorOf(r).message;
  }

  ParameterTable table{testing::millimetreDesign()};
};

// b reads a, so changing a re-evaluates b, and b is listed after a. c reads nothing and is left
// out of the list.
TEST_F(ParameterTableTest, SettingAnInputEvaluatesItsReadersOnly) {
  const auto a = added("a", "1 mm"), b = added("b", "a * 2");
  added("c", "5 mm");
  auto r = table.setExpression(a, "2 mm");
  ASSERT_FALSE(core::isError(r));
  EXPECT_EQ(core::valueOf(r).changed, (Ids{a, b}));
  EXPECT_EQ(table.valueText(b), "4 mm");
  // "1 mm * 2" gives the same 2 mm: the new text is stored, but nothing is reported as changed.
  auto same = table.setExpression(a, "1 mm * 2");
  ASSERT_FALSE(core::isError(same));
  EXPECT_TRUE(core::valueOf(same).changed.empty());
  EXPECT_EQ(named("a").expression.text(), "1 mm * 2");
}

// Each refusal names the edited parameter. A cycle is written as a path that starts and ends at a.
TEST_F(ParameterTableTest, RefusedEditsLeaveTheTableAsItWas) {
  const auto a = added("a", "1 mm");
  added("b", "a * 2");
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"b", "\"a\" would depend on itself: a -> b -> a"},
      {"a + 1 mm", "\"a\" would depend on itself: a -> a"},
      {"nosuch * 2", "\"a\": unknown parameter \"nosuch\""},
      {"30 deg", "\"a\": this value needs a length, not an angle"},
      {"2 +", "\"a\": the expression ends where a value is expected"},
      {"1 mm / 0", "\"a\": division by zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectError(table.setExpression(a, c.text), code::refused, c.says);
    EXPECT_EQ(named("a").expression.text(), "1 mm");
    EXPECT_EQ(named("b").value.value, 2);
  }
  expectError(table.setExpression(999, "1"), code::refused, "no such parameter");
  // One id given twice in a batch refuses the whole batch.
  expectError(table.setExpressions({{a, "1"}, {a, "2"}}), code::refused, "a parameter is given two expressions at once");
}

// A bare 5 is stored with the design unit, as "5 mm". An empty batch succeeds and changes nothing.
TEST_F(ParameterTableTest, BareNumbersTakeTheDesignUnitInTheStoredText) {
  const auto a = added("a", "5");
  EXPECT_EQ(named("a").expression.text(), "5 mm");
  EXPECT_EQ(named("a").value.value, 5);
  EXPECT_FALSE(core::isError(table.setExpressions({})));
  EXPECT_EQ(table.findById(a)->value.value, 5);
}

TEST_F(ParameterTableTest, RemovingAParameterThatIsReadIsRefused) {
  const auto w = added("w", "1 mm");
  added("a", "w");
  added("b", "w * 2");
  // Readers in the table come first, in table order, then the outside users, all joined by
  // joinNames.
  expectError(table.remove(w, {"Extrude1"}), code::refused, "\"w\" is used by a, b and Extrude1 and cannot be deleted");
  expectError(table.remove(999, {}), code::refused, "no such parameter");
  const auto free = added("free", "3 mm");
  ASSERT_FALSE(core::isError(table.remove(free, {})));
  EXPECT_EQ(table.findById(free), nullptr);
  // After removing free, w, a and b remain.
  EXPECT_EQ(table.parameters().size(), 3u);
}

TEST(JoinNames, JoinsWithCommasAndAnd) {
  EXPECT_EQ(joinNames({}), "");
  EXPECT_EQ(joinNames({"a"}), "a");
  EXPECT_EQ(joinNames({"a", "b"}), "a and b");
  EXPECT_EQ(joinNames({"a", "b", "c"}), "a, b and c");
}

// With d1 and d3 taken, the empty name gets the lowest free dN, which is d2.
TEST_F(ParameterTableTest, NamesAreCheckedAndGenerated) {
  added("d1", "1 mm");
  added("d3", "1 mm");
  const auto id = added("", "1 mm");
  EXPECT_EQ(table.findById(id)->name, "d2");
  expectError(table.add(Parameter::user, "d1", kLength, "1", ""), code::refused, "there is already a parameter named \"d1\"");
  expectError(table.add(Parameter::user, "mm", kLength, "1", ""), code::refused, "\"mm\" is a unit and cannot be a name");
  // Neither refusal drew an id.
  EXPECT_EQ(added("next", "1 mm"), id + 1);
  // Checking a name against its own owner's id reports no problem.
  EXPECT_EQ(table.checkName("d1", table.findByName("d1")->id), "");
}

// A refusal at evaluation, unlike the name refusals above, has already used an id: the refused b
// burned first + 1, so the next b gets first + 2.
TEST_F(ParameterTableTest, AnAddThatFailsToEvaluateUsesItsId) {
  const auto first = added("a", "1 mm");
  expectError(table.add(Parameter::user, "b", kLength, "1 deg", ""), code::refused,
              "\"b\": this value needs a length, not an angle");
  EXPECT_EQ(table.findByName("b"), nullptr);
  EXPECT_EQ(added("b", "1 mm"), first + 2);
}

// Loading id 40 moves the counter from 10 to 41. A second source is turned down (false), and the
// first one goes on to give 42.
TEST_F(ParameterTableTest, IdSourceHandsOutIdsAndLearnsLoadedOnes) {
  Counter counter(10);
  ASSERT_TRUE(table.setIdSource(&counter));
  loaded(40, "a", "1 mm");
  EXPECT_EQ(added("b", "2 mm"), 41u);
  Counter other(100);
  EXPECT_FALSE(table.setIdSource(&other));
  EXPECT_EQ(added("c", "2 mm"), 42u);
}

// Loaded ids at the top of the range wrap the table's own counter; the ids it
// then hands out skip 0 and every id in use.
TEST_F(ParameterTableTest, CounterPastTheLargestIdSkipsZeroAndUsedIds) {
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  loaded(top - 1, "a", "1 mm");
  loaded(top, "b", "2 mm");
  loaded(2, "c", "3 mm");
  EXPECT_EQ(added("d", "4 mm"), 1u);
  EXPECT_EQ(added("e", "5 mm"), 3u);
  EXPECT_EQ(table.parameters().size(), 5u);
}

// An unreadable text is still loaded: it is kept in unreadText, with the error "not evaluated yet"
// until evaluateAll puts the parse message in its place.
TEST_F(ParameterTableTest, LoadRefusesBadIdsAndKeepsUnreadableText) {
  loaded(5, "a", "2 +");
  expectError(table.load(5, 0, "b", kLength, "1 mm", "", false, nullptr), code::refused,
              "a parameter's id is missing or used twice");
  expectError(table.load(0, 0, "b", kLength, "1 mm", "", false, nullptr), code::refused,
              "a parameter's id is missing or used twice");
  // degree is not a length unit, so load keeps no unit instead of refusing.
  ASSERT_FALSE(core::isError(table.load(6, 0, "b", kLength, "1 mm", "", false, degree())));
  EXPECT_EQ(named("b").unit, nullptr);
  EXPECT_EQ(named("a").unreadText, "2 +");
  EXPECT_EQ(named("a").error, "not evaluated yet");
  const Changes changes = table.evaluateAll();
  EXPECT_EQ(named("a").error, "the expression ends where a value is expected");
  EXPECT_FALSE(named("b").error.has_value());
  EXPECT_EQ(changes.changed, (Ids{5, 6}));
  // The table's counter is already past the loaded 6, so the next add gets 7.
  EXPECT_EQ(added("c", "1 mm"), 7u);
}

// Each cycle member reports the path starting from itself. c, which reads a member, gets a "has no
// value" error instead, and dependantsOf(1) comes back empty.
TEST_F(ParameterTableTest, LoadedCycleIsReportedAfterEvaluateAll) {
  loaded(1, "a", "b + 1 mm");
  loaded(2, "b", "a");
  loaded(3, "c", "a");
  loaded(4, "d", "2 mm");
  table.evaluateAll();
  EXPECT_EQ(named("a").error, "circular reference: a -> b -> a");
  EXPECT_EQ(named("b").error, "circular reference: b -> a -> b");
  EXPECT_EQ(named("c").error, "it reads \"a\", which has no value");
  EXPECT_TRUE(table.dependantsOf(1).empty());
  // A new expression that reads into the cycle is kept, with its message.
  auto r = table.setExpression(4, "c");
  ASSERT_FALSE(core::isError(r)) << core::errorOf(r).message;
  EXPECT_EQ(named("d").error, "it reads \"c\", which has no value");
}

// x reads the missing y, and z reads x, so both carry errors.
TEST_F(ParameterTableTest, MissingNameIsFoundOnceAdded) {
  loaded(1, "x", "y * 2");
  loaded(2, "z", "x + 1 mm");
  table.evaluateAll();
  EXPECT_EQ(named("x").error, "unknown parameter \"y\"");
  EXPECT_EQ(named("z").error, "it reads \"x\", which has no value");
  // A new expression reads an erroneous parameter's stored value, error-free.
  ASSERT_FALSE(core::isError(table.add(Parameter::user, "w", kLength, "x + 3 mm", "")));
  // w reads x's stored value of 0 and gets 0 + 3 = 3, with no error.
  EXPECT_EQ(named("w").value.value, 3);
  EXPECT_FALSE(named("w").error.has_value());
  ASSERT_FALSE(core::isError(table.add(Parameter::user, "y", kLength, "2 mm", "")));
  // Adding y = 2 mm re-evaluates its readers: x = 2 * 2 = 4 and z = 4 + 1 = 5.
  EXPECT_EQ(named("x").value.value, 4);
  EXPECT_EQ(named("z").value.value, 5);
  EXPECT_FALSE(named("z").error.has_value());
  // The list holds readers of readers too: x and z through y, and w through x.
  EXPECT_EQ(table.dependantsOf(table.findByName("y")->id), (Ids{1, 2, table.findByName("w")->id}));
}

// a reads b, so b (position 1) goes first. a and c are then both ready, and a wins because its
// position, 0, comes earlier. The result is {1, 0, 2}.
TEST(EvaluationOrder, EarlierPositionGoesFirstAmongReady) {
  std::vector<Parameter> parameters(3);
  const char* names[] = {"a", "b", "c"};
  const char* texts[] = {"b", "1", "2"};
  for (int i = 0; i < 3; ++i) {
    parameters[i].name = names[i];
    parameters[i].expression = core::valueOf(Expression::parse(texts[i]));
  }
  const NameIndex index(parameters);
  const EvaluationOrder order = evaluationOrder(parameters, index);
  EXPECT_EQ(order.order, (std::vector<std::size_t>{1, 0, 2}));
  EXPECT_TRUE(order.leftOut.empty());
}

TEST_F(ParameterTableTest, RenameRewritesReadersAndKeepsValues) {
  const auto w = added("w", "3 mm");
  const auto reader = added("r", "w*2");
  EXPECT_TRUE(core::valueOf(table.rename(w, "w")).changed.empty());
  // The reader's text is rewritten, keeping its spacing ("w*2" becomes "width*2"). The reader is
  // listed as changed, and its value stays 6.
  auto r = table.rename(w, "width");
  ASSERT_FALSE(core::isError(r));
  EXPECT_EQ(core::valueOf(r).changed, (Ids{reader}));
  EXPECT_EQ(named("r").expression.text(), "width*2");
  EXPECT_EQ(named("r").value.value, 6);
  expectError(table.rename(w, "mm"), code::refused, "\"mm\" is a unit and cannot be a name");
  expectError(table.rename(w, "r"), code::refused, "there is already a parameter named \"r\"");
  expectError(table.rename(999, "q"), code::refused, "no such parameter");
}

// A reader whose rewritten text would pass the length limit refuses the whole
// rename before anything changes.
TEST_F(ParameterTableTest, RenameThatCannotRewriteAReaderChangesNothing) {
  const auto w = added("w", "1 mm");
  std::string sum = "w";
  while (sum.size() + 4 <= 20000) sum += " + w";
  const auto reader = added("r", sum);
  expectError(table.rename(w, "width"), code::refused,
              "\"r\" could not be rewritten: an expression may be at most 20000 characters long");
  EXPECT_EQ(named("w").id, w);
  EXPECT_EQ(table.findById(reader)->expression.text(), sum);
  EXPECT_EQ(table.findByName("width"), nullptr);
}

// Changes come in the order the pass evaluated them, not in table order.
TEST_F(ParameterTableTest, ChangesAreListedInEvaluationOrder) {
  const auto a = added("a", "1 mm");
  const auto b = added("b", "3 mm");
  ASSERT_FALSE(core::isError(table.setExpression(a, "b * 2")));
  auto r = table.setExpression(b, "4 mm");
  ASSERT_FALSE(core::isError(r)) << core::errorOf(r).message;
  // a now reads b, so b is evaluated and listed first. The same holds for loads: z, then y, then
  // x.
  EXPECT_EQ(core::valueOf(r).changed, (Ids{b, a}));
  ParameterTable loadedTable(testing::millimetreDesign());
  ASSERT_FALSE(core::isError(loadedTable.load(1, 0, "x", kLength, "y + z", "", false, nullptr)));
  ASSERT_FALSE(core::isError(loadedTable.load(2, 0, "y", kLength, "z * 2", "", false, nullptr)));
  ASSERT_FALSE(core::isError(loadedTable.load(3, 0, "z", kLength, "1 mm", "", false, nullptr)));
  EXPECT_EQ(loadedTable.evaluateAll().changed, (Ids{3, 2, 1}));
}

TEST_F(ParameterTableTest, UnitsOfTheirOwnShowValues) {
  const auto len = added("len", "25.4 mm");
  const auto force = added("f", "2 N", Dimension{1, 0, 1, -2});
  ASSERT_FALSE(core::isError(table.setUnit(len, inch())));
  // 25.4 mm shows as 1 in once the unit is set.
  EXPECT_EQ(table.valueText(len), "1 in");
  ASSERT_FALSE(core::isError(table.setUnit(force, unitBySymbol("N"))));
  // 2 N is 2 kg*m/s^2, which is 2000 in base mm*kg/s^2.
  EXPECT_EQ(table.valueText(force), "2000 mm*kg/s^2");
  expectError(table.setUnit(len, degree()), code::refused, "\"len\" is a length and cannot be shown in deg (an angle)");
  // A null unit goes back to the design unit, so the value shows as 25.4 mm again.
  ASSERT_FALSE(core::isError(table.setUnit(len, nullptr)));
  EXPECT_EQ(table.valueText(len), "25.4 mm");
  EXPECT_EQ(table.valueText(999), "");
  EXPECT_TRUE(table.setComment(len, "note"));
  EXPECT_TRUE(table.setFavourite(len, true));
  EXPECT_FALSE(table.setComment(999, "x"));
  EXPECT_EQ(named("len").comment, "note");
}

// The lookup keeps the values from when it was taken: a reads 1 after being set to 7 and removed,
// and b stays unknown. A fresh lookup sees b.
TEST_F(ParameterTableTest, LookupKeepsItsOwnCopyAfterEdits) {
  const auto a = added("a", "1 mm");
  const Lookup lookup = table.lookup();
  ASSERT_FALSE(core::isError(table.setExpression(a, "7 mm")));
  ASSERT_FALSE(core::isError(table.add(Parameter::user, "b", kLength, "2 mm", "")));
  ASSERT_FALSE(core::isError(table.remove(a, {})));
  auto old = lookup("a");
  ASSERT_FALSE(core::isError(old));
  EXPECT_EQ(core::valueOf(old).value, 1);
  expectError(lookup("b"), code::notFound, "unknown parameter \"b\"");
  EXPECT_EQ(core::valueOf(table.lookup()("b")).value, 2);
}

// The bare 2.5 is read with a period despite the locale, stored as "2.5 in", and held as 2.5 *
// 25.4 = 63.5 mm.
TEST_F(ParameterTableTest, InchDesignValuesUnderACommaLocale) {
  testing::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale is installed";
  ParameterTable inches(testing::inchDesign());
  auto id = inches.add(Parameter::user, "a", kLength, "2.5", "");
  ASSERT_FALSE(core::isError(id)) << core::errorOf(id).message;
  EXPECT_EQ(inches.findById(core::valueOf(id))->expression.text(), "2.5 in");
  EXPECT_EQ(inches.valueText(core::valueOf(id)), "2.5 in");
  EXPECT_EQ(inches.findById(core::valueOf(id))->value.value, 63.5);
}

}  // namespace
}  // namespace torv::kest::params
