/*
 * Turns a parsed expression tree into a dimensioned Quantity by walking its nodes recursively from
 * an index, while chains of + - * / run in a loop. Expression::evaluate makes one plain pass and
 * checks the result's dimension. evaluateText makes two passes. In the first, a bare number that
 * meets a length or an angle takes the design's unit in its value, and an edit to the source text
 * is recorded. The edited text is then reparsed and evaluated again with no design units, so the
 * stored expression writes its units out. Every failure travels back as an error in core::Result.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "torv/params/evaluation.hpp"
#include "torv/params/expression.hpp"

namespace torv::kest::params {
namespace {

using Node = Expression::Node;
using Value = core::Result<Quantity>;

// An edit to the source text. position is an offset into the expression text, and sequence is the
// order in which it was recorded, which settles ties at one position.
struct Insertion {
  int position = 0;
  std::string text;
  int sequence = 0;
};

// One evaluation. Bare numbers take design units only when both `units` and
// `insertions` are set (the first pass of evaluateText).
struct Context {
  const Expression::Impl& impl;
  const Lookup& lookup;
  // Both pointers stay null in plain passes, which makes tryInsertUnit do nothing there.
  const DesignUnits* units = nullptr;
  std::vector<Insertion>* insertions = nullptr;

  // There is no bounds check; indices come from children or root of the same Impl.
  const Node& node(int i) const { return impl.nodes[i]; }
};

Value eval(Context& ctx, int index);

std::string countText(std::size_t n) { return core::integerText(static_cast<std::int64_t>(n)); }

core::Error unknownParameter(std::string_view name) {
  return core::Error(core::code::notFound, "unknown parameter " + core::quoted(name));
}

// ---------------------------------------------------------------------------
// Units for bare numbers

bool isBareNumber(const Context& ctx, int index) {
  // A node flagged constant counts at once. Sign and parentheses are looked through. For if, only
  // the two results count and the condition is ignored. min and max need every argument to be
  // bare. Any other call or node kind is not bare.
  const Node& n = ctx.node(index);
  if (n.constant) return true;
  if (n.kind == Node::sign || n.kind == Node::parentheses) return isBareNumber(ctx, n.children[0]);
  if (n.kind != Node::call) return false;
  if (n.text == "if")
    return n.children.size() == 3 && isBareNumber(ctx, n.children[1]) && isBareNumber(ctx, n.children[2]);
  if (n.text == "min" || n.text == "max")
    return std::all_of(n.children.begin(), n.children.end(), [&](int c) { return isBareNumber(ctx, c); });
  return false;
}

void record(Context& ctx, int position, std::string text) {
  // The sequence is the running count, so at a shared position an earlier record sorts before a
  // later one.
  const int sequence = static_cast<int>(ctx.insertions->size());
  ctx.insertions->push_back({position, std::move(text), sequence});
}

// Walks down the same way isBareNumber does, so every constant part that made the subtree bare
// receives the unit text.
void insertUnitText(Context& ctx, int index, const std::string& text) {
  while (!ctx.node(index).constant) {
    const Node& n = ctx.node(index);
    if (n.kind == Node::sign || n.kind == Node::parentheses) {
      index = n.children[0];
      continue;
    }
    if (n.kind == Node::call) {
      // For if, only children 1 and 2 are given the unit, capped at the child count; the condition
      // keeps its text.
      const std::size_t first = n.text == "if" ? 1 : 0;
      const std::size_t last = n.text == "if" ? std::min<std::size_t>(3, n.children.size()) : n.children.size();
      for (std::size_t i = first; i < last; ++i) insertUnitText(ctx, n.children[i], text);
    }
    return;
  }
  const Node& top = ctx.node(index);
  int operand = index;
  while (ctx.node(operand).kind == Node::sign) operand = ctx.node(operand).children[0];
  const Node& o = ctx.node(operand);
  // A sign in front still applies to a number or a parenthesised group, so the unit goes straight
  // after it: "-5" becomes "-5 mm".
  if (o.kind == Node::numberLeaf || o.kind == Node::parentheses) {
    record(ctx, o.end, text);
    return;
  }
  // Any other constant is wrapped, so the unit covers all of it: the text becomes "(" + constant +
  // ")" followed by the unit.
  record(ctx, top.start, "(");
  record(ctx, top.end, ")" + text);
}

// Gives a bare number the design's unit of `target` (a length or an angle),
// in its value and in the text; true when it did.
bool tryInsertUnit(Context& ctx, int index, Quantity& value, Dimension target) {
  // Works only in the first pass of evaluateText, and only on a value that is still a pure number.
  if (!ctx.units || !ctx.insertions || !value.dimension.isNumber()) return false;
  if (target != kLength && target != kAngle) return false;
  if (!isBareNumber(ctx, index)) return false;
  const Unit* unit = ctx.units->unitFor(target);
  if (!unit) return false;
  // The symbol is inserted with a leading space. The value is converted through the unit, so it is
  // held in base units from here on.
  insertUnitText(ctx, index, " " + std::string(unit->symbol));
  value = unit->quantity(value.value);
  return true;
}

// Offers a unit to each side in turn when the two dimensions differ.
void matchUnits(Context& ctx, int a, Quantity& qa, int b, Quantity& qb) {
  // The left side tries first to take the right side's dimension. If they still differ, the right
  // side tries. For "5 + 2 mm", 5 becomes "5 mm". For "2 mm + 5", the first call fails because 2
  // mm is not a number, and the second gives 5 the unit.
  if (qa.dimension == qb.dimension) return;
  tryInsertUnit(ctx, a, qa, qb.dimension);
  if (qa.dimension != qb.dimension) tryInsertUnit(ctx, b, qb, qa.dimension);
}

// ---------------------------------------------------------------------------
// Operators

Value powerRule(const Quantity& base, const Quantity& exponent) {
  // A dimensioned base needs a whole exponent, within 1e-12 and at most 64 in size: "(2 mm)^2" is
  // an area, while "(2 mm)^0.5" is refused. A pure-number base refuses zero to a negative power
  // and a negative base to a fractional power, and checks that the result is finite.
  if (!exponent.dimension.isNumber()) return formError("an exponent must be a number, not " + dimensionName(exponent.dimension));
  const double e = exponent.value;
  if (!base.dimension.isNumber()) {
    const double n = std::round(e);
    if (!std::isfinite(e) || std::fabs(e - n) > 1e-12 || std::fabs(n) > 64)
      return valueError(dimensionName(base.dimension) + " can only be raised to a whole power");
    return power(base, static_cast<int>(n));
  }
  if (base.value == 0 && e < 0) return valueError("zero cannot be raised to a negative power");
  if (base.value < 0 && e != std::trunc(e)) return valueError("a negative number cannot be raised to a power that is not whole");
  return finiteQuantity(std::pow(base.value, e), kNumber, "power");
}

bool compares(int op, double a, double b) {
  // Equality is exact on doubles. Any operator not listed compares as unequal.
  switch (op) {
    case Node::less: return a < b;
    case Node::lessEqual: return a <= b;
    case Node::greater: return a > b;
    case Node::greaterEqual: return a >= b;
    case Node::equal: return a == b;
    default: return a != b;
  }
}

// The left operand arrives already evaluated, and only the right child is evaluated here.
// Operators not handled in the switch are comparisons. They give 1 or 0 as a pure number once the
// two dimensions agree.
Value combine(Context& ctx, int index, Quantity left) {
  const Node& n = ctx.node(index);
  Value rightValue = eval(ctx, n.children[1]);
  if (core::isError(rightValue)) return rightValue;
  Quantity right = core::valueOf(rightValue);
  switch (n.op) {
    case Node::plus:
    case Node::minus:
      matchUnits(ctx, n.children[0], left, n.children[1], right);
      return n.op == Node::plus ? add(left, right) : subtract(left, right);
    case Node::times: {
      const Quantity q = multiply(left, right);
      // multiply can overflow to infinity, for example 1e200 * 1e200, and that result is refused
      // here.
      if (!std::isfinite(q.value)) return valueError("the result of the multiplication is not a finite number");
      return q;
    }
    case Node::divided: return divide(left, right);
    case Node::raised: return powerRule(left, right);
    default: break;
  }
  // In "x > 5" with x a length, 5 takes the design's length unit before the dimensions are
  // compared.
  matchUnits(ctx, n.children[0], left, n.children[1], right);
  if (left.dimension != right.dimension)
    return formError("cannot compare " + dimensionName(left.dimension) + " with " + dimensionName(right.dimension));
  return Quantity{compares(n.op, left.value, right.value) ? 1.0 : 0.0, kNumber};
}

bool isChainOperator(const Node& n) {
  // Only operator values from plus through divided, in enum order, count. Any other operation is
  // evaluated recursively through eval.
  return n.kind == Node::operation && n.op >= Node::plus && n.op <= Node::divided;
}

// Left-nested chains of + - * / run in a loop, so that one long sum cannot
// exhaust the stack; operands are evaluated from left to right.
Value evalOperation(Context& ctx, int index) {
  // The walk goes down left children. For ((a + b) - c), chain is [-, +]. a is evaluated first,
  // then combined with b through +, then with c through -.
  std::vector<int> chain{index};
  while (isChainOperator(ctx.node(chain.back()))) {
    const int left = ctx.node(chain.back()).children[0];
    if (!isChainOperator(ctx.node(left))) break;
    chain.push_back(left);
  }
  Value value = eval(ctx, ctx.node(chain.back()).children[0]);
  // Runs in reverse, from the innermost operation out, and stops at the first error.
  for (auto it = chain.rbegin(); it != chain.rend() && !core::isError(value); ++it)
    value = combine(ctx, *it, core::valueOf(value));
  return value;
}

// ---------------------------------------------------------------------------
// Functions

core::Error countError(const std::string& name, std::size_t taken, std::size_t given) {
  // Uses "value" when exactly one value is taken and "values" otherwise.
  return formError(name + " takes " + countText(taken) + (taken == 1 ? " value, " : " values, ") + countText(given) +
                   " given (separate values with ;)");
}

// Behaves like the ^ operator, but neither side is offered a unit.
Value evalPow(Context& ctx, const Node& n) {
  if (n.children.size() != 2) return formError("pow takes 2 values, " + countText(n.children.size()) + " given (separate values with ;)");
  Value base = eval(ctx, n.children[0]);
  if (core::isError(base)) return base;
  Value exponent = eval(ctx, n.children[1]);
  if (core::isError(exponent)) return exponent;
  return powerRule(core::valueOf(base), core::valueOf(exponent));
}

// The condition must be a pure number, and any nonzero value picks the second child. The branch
// not taken is still evaluated, so that the two dimensions can be compared and units inserted.
Value evalIf(Context& ctx, const Node& n) {
  if (n.children.size() != 3) return formError("if takes 3 values, " + countText(n.children.size()) + " given (separate values with ;)");
  Value condition = eval(ctx, n.children[0]);
  if (core::isError(condition)) return condition;
  const Quantity c = core::valueOf(condition);
  if (!c.dimension.isNumber())
    return formError("the condition of if must be a comparison or a number, not " + dimensionName(c.dimension));
  const int chosen = c.value != 0 ? n.children[1] : n.children[2];
  const int other = c.value != 0 ? n.children[2] : n.children[1];
  Value selected = eval(ctx, chosen);
  if (core::isError(selected)) return selected;
  Value unused = eval(ctx, other);
  // A value that cannot be computed in the branch not taken is fine
  // ("if(x > 0; 1 / x; 0)"); a misspelled name there is still an error.
  if (core::isError(unused)) {
    if (core::errorOf(unused).code == core::code::notComputable) return selected;
    return unused;
  }
  Quantity s = core::valueOf(selected), o = core::valueOf(unused);
  // Either branch may take the other's unit, so in "if(c; x; 0)" the 0 takes the length unit when
  // x is a length.
  matchUnits(ctx, chosen, s, other, o);
  if (s.dimension != o.dimension) {
    // The error names the two results in the order they were written, whichever one was chosen.
    const Quantity& second = chosen == n.children[1] ? s : o;
    const Quantity& third = chosen == n.children[1] ? o : s;
    return formError("the two results of if must measure the same thing, not " + dimensionName(second.dimension) +
                     " and " + dimensionName(third.dimension));
  }
  return s;
}

Value evalMinMax(Context& ctx, const Node& n, std::vector<Quantity>& values) {
  // All values arrive already evaluated. The first value with a dimension lends it to every other
  // bare number: "max(2; 3 mm; 1)" compares 2 mm, 3 mm and 1 mm.
  if (values.size() < 2) return formError(n.text + " needs at least 2 values (separate values with ;)");
  auto lender = std::find_if(values.begin(), values.end(), [](const Quantity& q) { return !q.dimension.isNumber(); });
  if (lender != values.end()) {
    const Dimension d = lender->dimension;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (&values[i] != &*lender) tryInsertUnit(ctx, n.children[i], values[i], d);
  }
  const bool isMin = n.text == "min";
  Quantity result = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (values[i].dimension != values[0].dimension)
      return formError(n.text + " needs values of one kind, not " + dimensionName(values[0].dimension) + " and " +
                       dimensionName(values[i].dimension));
    // The strict comparison keeps the earliest of equal values, and a NaN never replaces the
    // result.
    if (isMin ? values[i].value < result.value : values[i].value > result.value) result = values[i];
  }
  return result;
}

core::Error needsNumber(const std::string& name, Dimension d) {
  return formError(name + " needs a number, not " + dimensionName(d) + " (divide by a unit first, as in " + name +
                   "(x / 1 mm))");
}

Value evalTrigonometry(Context& ctx, const Node& n, Quantity q) {
  // A bare argument takes the design's angle unit. The value is then handed to the std functions
  // unchanged, as asin and atan2 store their radian results directly as angles.
  tryInsertUnit(ctx, n.children[0], q, kAngle);
  if (q.dimension != kAngle)
    return formError(n.text + " needs an angle, not " + dimensionName(q.dimension) + " (write the unit, as in " +
                     n.text + "(30 deg) or " + n.text + "(0.5 rad))");
  // Only sin, cos or tan reach this line, so anything that is not sin or cos is tan.
  const double v = n.text == "sin" ? std::sin(q.value) : n.text == "cos" ? std::cos(q.value) : std::tan(q.value);
  if (!std::isfinite(v)) return valueError("the result of " + n.text + " is not a finite number");
  return Quantity{v, kNumber};
}

Value evalAtan2(Context& ctx, const Node& n, Quantity y, Quantity x) {
  // A bare side takes the other side's unit, so y and x may be lengths as well as numbers. Only
  // the ratio matters, and the result is always an angle.
  matchUnits(ctx, n.children[0], y, n.children[1], x);
  if (y.dimension != x.dimension)
    return formError("atan2 needs two values of one kind, not " + dimensionName(y.dimension) + " and " +
                     dimensionName(x.dimension));
  if (y.value == 0 && x.value == 0) return valueError("atan2 of zero and zero has no direction");
  return Quantity{std::atan2(y.value, x.value), kAngle};
}

// Functions of one pure number.
Value evalOfNumber(const std::string& name, const Quantity& q) {
  if (!q.dimension.isNumber()) return needsNumber(name, q.dimension);
  const double v = q.value;
  if (name == "floor") return Quantity{std::floor(v), kNumber};
  if (name == "ceil") return Quantity{std::ceil(v), kNumber};
  if (name == "round") return Quantity{std::round(v), kNumber};
  if (name == "asin" || name == "acos") {
    // The test is negated, so a NaN is refused as well.
    if (!(v >= -1 && v <= 1)) return valueError(name + " needs a number from -1 to 1");
    return Quantity{name == "asin" ? std::asin(v) : std::acos(v), kAngle};
  }
  if (name == "atan") return Quantity{std::atan(v), kAngle};
  if (name == "exp") {
    const double e = std::exp(v);
    if (!std::isfinite(e)) return valueError("the result of exp is not a finite number");
    return Quantity{e, kNumber};
  }
  // Only ln and log10 get this far, because evalCall admits only names from isOneValueFunction.
  // The negated test also refuses a NaN.
  if (!(v > 0)) return valueError(name + " needs a number above zero");
  return Quantity{name == "ln" ? std::log(v) : std::log10(v), kNumber};
}

Value evalSingle(Context& ctx, const Node& n, const Quantity& q) {
  const std::string& name = n.text;
  // abs keeps the dimension while sign returns a pure number; sign of a NaN gives 0.
  if (name == "sqrt") return squareRoot(q);
  if (name == "abs") return Quantity{std::fabs(q.value), q.dimension};
  if (name == "sign") return Quantity{q.value > 0 ? 1.0 : q.value < 0 ? -1.0 : 0.0, kNumber};
  if (name == "sin" || name == "cos" || name == "tan") return evalTrigonometry(ctx, n, q);
  return evalOfNumber(name, q);
}

bool isOneValueFunction(const std::string& name) {
  // Fifteen names; together with pow, if, min, max and atan2 they make the twenty that
  // isFunctionName covers.
  for (const char* f : {"sqrt", "abs", "floor", "ceil", "round", "sign", "sin", "cos", "tan", "asin", "acos", "atan",
                        "exp", "ln", "log10"})
    if (name == f) return true;
  return false;
}

// pow and if evaluate their own arguments. For every other call, all arguments are evaluated first
// and the first error is returned, so an argument's error is reported before an unknown name or a
// wrong count.
Value evalCall(Context& ctx, const Node& n) {
  if (n.text == "pow") return evalPow(ctx, n);
  if (n.text == "if") return evalIf(ctx, n);
  std::vector<Quantity> values;
  for (int child : n.children) {
    Value v = eval(ctx, child);
    if (core::isError(v)) return v;
    values.push_back(core::valueOf(v));
  }
  if (n.text == "min" || n.text == "max") return evalMinMax(ctx, n, values);
  if (n.text == "atan2") {
    if (values.size() != 2) return countError(n.text, 2, values.size());
    return evalAtan2(ctx, n, values[0], values[1]);
  }
  if (!isOneValueFunction(n.text)) return formError("unknown function " + core::quoted(n.text));
  if (values.size() != 1) return countError(n.text, 1, values.size());
  return evalSingle(ctx, n, values[0]);
}

// ---------------------------------------------------------------------------
// Nodes

// A finite number can overflow on its way into base units ("1e308 ft"); an
// infinite value would otherwise be accepted as a parameter's value.
Value inBaseUnits(const Quantity& q) { return finiteQuantity(q.value, q.dimension, "unit conversion"); }

Value evalWithUnit(Context& ctx, const Node& n) {
  const Node& child = ctx.node(n.children[0]);
  // A plain number with the unit to the first power converts directly.
  if (child.kind == Node::numberLeaf && n.unitPower == 1) return inBaseUnits(n.unit->quantity(child.number));
  Value inner = eval(ctx, n.children[0]);
  if (core::isError(inner)) return inner;
  const Quantity q = core::valueOf(inner);
  // For a pure-number inner value and power 1, the unit converts the value itself. Otherwise the
  // value is multiplied by the unit raised to unitPower: for "2 mm^2", 2 is multiplied by (1
  // mm)^2.
  if (n.unitPower == 1 && q.dimension.isNumber()) return inBaseUnits(n.unit->quantity(q.value));
  Value unitPower = power(n.unit->quantity(1), n.unitPower);
  if (core::isError(unitPower)) return unitPower;
  return inBaseUnits(multiply(q, core::valueOf(unitPower)));
}

Value eval(Context& ctx, int index) {
  const Node& n = ctx.node(index);
  switch (n.kind) {
    case Node::numberLeaf:
    case Node::piConstant: return Quantity{n.number, kNumber};
    // An empty Lookup makes every name unknown.
    case Node::parameterName: return ctx.lookup ? ctx.lookup(n.text) : Value(unknownParameter(n.text));
    case Node::unitAlone: return n.unit->quantity(1);
    case Node::withUnit: return evalWithUnit(ctx, n);
    // Feet and inches are counted together in inches: 5 ft 6 in gives 5 * 12 + 6 = 66 inches, then
    // converts to base units.
    case Node::feetInches: return inBaseUnits(inch()->quantity(n.number * 12 + n.inches));
    case Node::sign: {
      Value v = eval(ctx, n.children[0]);
      // The negation flips the value inside the result and keeps its dimension; an error passes
      // through unchanged.
      if (!core::isError(v) && n.op == Node::negative) core::valueOf(v).value = -core::valueOf(v).value;
      return v;
    }
    case Node::operation: return evalOperation(ctx, index);
    case Node::parentheses: return eval(ctx, n.children[0]);
    case Node::call: return evalCall(ctx, n);
    // Reached only for a node kind not handled above.
    default: return core::Error(core::code::evaluatorInternal, "unhandled expression node");
  }
}

std::string withInsertions(std::string text, std::vector<Insertion> insertions) {
  // Applied from the end of the text backwards, so inserting never shifts an offset still to be
  // used. At one position, later records go in first, so the texts end up in the order they were
  // recorded.
  std::sort(insertions.begin(), insertions.end(), [](const Insertion& a, const Insertion& b) {
    return a.position != b.position ? a.position > b.position : a.sequence > b.sequence;
  });
  for (const Insertion& i : insertions) text.insert(static_cast<std::size_t>(i.position), i.text);
  return text;
}

}  // namespace

core::Result<Quantity> Expression::evaluate(const Lookup& lookup, Dimension needed, std::string_view what) const {
  // An empty expression is refused before any node is read.
  if (isEmpty()) return formError("a value is needed");
  Context ctx{*impl_, lookup};
  Value v = eval(ctx, impl_->root);
  if (core::isError(v)) return v;
  // require checks the result against the needed dimension and uses what to name the value.
  return require(core::valueOf(v), needed, what);
}

// The first pass may give bare numbers units and records where their text goes. The second pass
// evaluates the rewritten text with no design units, so the stored expression reproduces the value
// by itself.
core::Result<Evaluated> evaluateText(std::string_view text, Dimension needed, const DesignUnits& units,
                                     const Lookup& lookup) {
  auto parsed = Expression::parse(text);
  if (core::isError(parsed)) return core::errorOf(parsed);
  const Expression::Impl& first = core::valueOf(parsed).impl();
  std::vector<Insertion> insertions;
  Context ctx{first, lookup, &units, &insertions};
  Value v = eval(ctx, first.root);
  if (core::isError(v)) return core::errorOf(v);
  Quantity q = core::valueOf(v);
  // The whole expression may take the needed unit too: "5" for a length becomes "5 mm".
  if (q.dimension != needed) tryInsertUnit(ctx, first.root, q, needed);
  auto reparsed = Expression::parse(withInsertions(first.text, std::move(insertions)));
  if (core::isError(reparsed)) return core::errorOf(reparsed);
  const Expression& stored = core::valueOf(reparsed);
  // Checked again because it is the reparsed text that gets stored.
  if (stored.isEmpty()) return formError("a value is needed");
  Context plain{stored.impl(), lookup};
  Value second = eval(plain, stored.impl().root);
  if (core::isError(second)) return core::errorOf(second);
  // The second pass's result decides both the value returned and whether it is accepted.
  auto checked = require(core::valueOf(second), needed, "");
  if (core::isError(checked)) return core::errorOf(checked);
  return Evaluated{stored, core::valueOf(checked)};
}

Lookup noParameters() {
  // A lookup that reports every name as an unknown parameter.
  return [](std::string_view name) -> core::Result<Quantity> { return unknownParameter(name); };
}

}  // namespace torv::kest::params
