/*
 * Turns typed expression text into an immutable tree, and also answers name questions about
 * parameter names. A tokenizer splits the text into numbers, names and operators, recording byte
 * offsets. A recursive-descent Parser then appends nodes to one vector, each after its children,
 * and stops at the first error, whose message cites a 1-based column. Precedence runs from one
 * non-chaining comparison, through left-grouped sums and products, signs and right-grouped powers,
 * to units and feet-inches after a number or parenthesised group, down to atoms. replaceName edits
 * the text through the byte ranges of parameter nodes, and nameProblem refuses names that would
 * read back as units, functions or PI.
 */
#include "torv/params/expression.hpp"

#include <algorithm>
#include <numbers>
#include <optional>

#include "function_names.hpp"
#include "number_scan.hpp"
#include "torv/core/error_codes.hpp"
#include "torv/core/number_text.hpp"
#include "unit_search.hpp"

namespace torv::kest::params {
namespace {

using Node = Expression::Node;

// Longer text is refused before any tokenizing.
constexpr std::size_t kMaxLength = 20000;
// Depth rises on each comparison entered (the top level, each parenthesis and each call value),
// each sign and each exponent; left chains of sums and products add none.
constexpr int kMaxDepth = 48;

// isFunctionName searches this list. A name followed by "(" must be one of these, and none of them
// may name a parameter.
constexpr std::string_view kFunctions[20] = {"sqrt", "abs",  "min",  "max",  "floor", "ceil", "round",
                                             "sign", "sin",  "cos",  "tan",  "asin",  "acos", "atan",
                                             "atan2", "exp", "ln",   "log10", "pow",  "if"};

// start and end_ are byte offsets, end exclusive; chars views the parsed text, which outlives the
// tokens inside parse().
struct Token {
  enum Kind : int { numberToken, nameToken, plus, minus, times, divided, raised, open, close, semicolon, less, lessEqual,
                    greater, greaterEqual, equal, notEqual, feet, inches, end };
  int kind = end;
  int start = 0;
  int end_ = 0;
  double number = 0;
  std::string_view chars;
};

// Offsets are 0-based, so offset 0 is reported as "column 1".
std::string column(int offset) { return "column " + core::integerText(offset + 1); }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return isLetter(c) || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
// Only these four whitespace characters are skipped; any other character goes to operatorKind and,
// if unknown, to badCharacter.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// ---------------------------------------------------------------------------
// Tokenizer

std::optional<int> operatorKind(std::string_view text, std::size_t i, int& length) {
  const char c = text[i];
  const bool nextIsEqual = i + 1 < text.size() && text[i + 1] == '=';
  // Callers advance by `length`, so it must be set on every path, including the two-character
  // forms below.
  length = 1;
  switch (c) {
    case '+': return Token::plus;
    case '-': return Token::minus;
    case '*': return Token::times;
    case '/': return Token::divided;
    case '^': return Token::raised;
    case '(': return Token::open;
    case ')': return Token::close;
    case ';': return Token::semicolon;
    case '\'': return Token::feet;
    case '"': return Token::inches;
    case '<': length = nextIsEqual ? 2 : 1; return nextIsEqual ? Token::lessEqual : Token::less;
    case '>': length = nextIsEqual ? 2 : 1; return nextIsEqual ? Token::greaterEqual : Token::greater;
    // A lone "=" or "!" falls through to nullopt, so badCharacter can suggest "==" or "!=".
    case '=': if (nextIsEqual) { length = 2; return Token::equal; } break;
    case '!': if (nextIsEqual) { length = 2; return Token::notEqual; } break;
    default: break;
  }
  return std::nullopt;
}

// Adds a hint for characters users bring from other notations; any other unknown character gets
// the plain message.
core::Error badCharacter(char c, int at) {
  if (c == '!') return formError("\"!\" at " + column(at) + ": write != for \"is not equal to\"");
  if (c == '=') return formError("\"=\" at " + column(at) + ": write == to compare two values");
  if (c == ',')
    return formError("\",\" at " + column(at) +
                     ": write decimals with a period (12.5) and separate a function's values with ;");
  return formError("unexpected \"" + std::string(1, c) + "\" at " + column(at));
}

core::Result<std::vector<Token>> tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const int at = static_cast<int>(i);
    if (isSpace(c)) {
      ++i;
    } else if (isDigit(c) || (c == '.' && i + 1 < text.size() && isDigit(text[i + 1]))) {
      std::size_t end = i;
      // scanNumber moves `end` past the number. A "." starts a number only before a digit, so a
      // lone "." is a bad character.
      auto value = scanNumber(text, i, end);
      if (!value) return formError("the number at " + column(at) + " is too large or not a number");
      tokens.push_back({Token::numberToken, at, static_cast<int>(end), *value, text.substr(i, end - i)});
      i = end;
    } else if (isNameStart(c)) {
      std::size_t end = i + 1;
      while (end < text.size() && isNameChar(text[end])) ++end;
      tokens.push_back({Token::nameToken, at, static_cast<int>(end), 0, text.substr(i, end - i)});
      i = end;
    } else {
      int length = 1;
      auto kind = operatorKind(text, i, length);
      if (!kind) return badCharacter(c, at);
      tokens.push_back({*kind, at, at + length, 0, text.substr(i, length)});
      i += length;
    }
  }
  // The end token sits at text.size(), so peek() always has a token and end-of-text errors have a
  // position.
  tokens.push_back({Token::end, static_cast<int>(text.size()), static_cast<int>(text.size()), 0, {}});
  return tokens;
}

// Relies on the comparison tokens being contiguous from less to notEqual in Token's enum.
bool isComparison(int kind) { return kind >= Token::less && kind <= Token::notEqual; }

// ---------------------------------------------------------------------------
// Recursive descent. Each rule returns the index of its node, or -1 once an
// error is recorded; only the first error is kept.

class Parser {
 public:
  Parser(std::string_view text, std::vector<Token> tokens) : text_(text), tokens_(std::move(tokens)) {}

  core::Result<Expression::Impl> run();

 private:
  const Token& peek(std::size_t ahead = 0) const {
    // Clamped to the last token, so looking past the end yields the end token.
    return tokens_[std::min(cursor_ + ahead, tokens_.size() - 1)];
  }
  const Token& take() {
    const Token& t = peek();
    // take() never moves past the end token; taking at the end returns it again.
    if (cursor_ < tokens_.size() - 1) ++cursor_;
    return t;
  }
  int fail(std::string message) {
    // Only the first failure is kept; the -1 returns that unwind through the callers cannot
    // overwrite it.
    if (!error_) error_ = formError(std::move(message));
    return -1;
  }
  bool enter() {
    if (++depth_ > kMaxDepth)
      return fail("the expression is nested too deeply (more than " + core::integerText(kMaxDepth) + " levels)"),
             false;
    return true;
  }
  int add(Node node);
  int binary(int op, int left, int right);

  int leftChain(int (Parser::*operand)(), int firstToken, int firstOp, int secondToken, int secondOp);
  int comparison();
  int sum();
  int product();
  int signedValue();
  int postfix();
  int unitAfter(int atom, const Token& nameToken);
  int feetAfter(int atom);
  int atom();
  int call(const Token& name);
  int parentheses(const Token& open);
  int endOfExpression(int root);

  std::string_view text_;
  std::vector<Token> tokens_;
  std::size_t cursor_ = 0;
  int depth_ = 0;
  std::vector<Node> nodes_;
  std::optional<core::Error> error_;
};

int Parser::add(Node node) {
  // A node is constant only if every child is; children are already in nodes_ because they are
  // added first.
  for (int child : node.children) node.constant = node.constant && nodes_[child].constant;
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

int Parser::binary(int op, int left, int right) {
  Node n;
  n.kind = Node::operation;
  n.op = op;
  n.start = nodes_[left].start;
  n.end = nodes_[right].end;
  n.children = {left, right};
  return add(std::move(n));
}

int Parser::comparison() {
  if (!enter()) return -1;
  int left = sum();
  if (left >= 0 && isComparison(peek().kind)) {
    // Maps token to operator by offset, which works because Node::less..notEqual follow the same
    // order as Token::less..notEqual.
    const int op = Node::less + (take().kind - Token::less);
    const int right = sum();
    left = right < 0 ? -1 : binary(op, left, right);
    // "a < b < c" is refused after the first comparison is built.
    if (left >= 0 && isComparison(peek().kind))
      left = fail("comparisons cannot be chained (at " + column(peek().start) + "); compare two values at a time");
  }
  --depth_;
  return left;
}

// Left-grouped chains of one precedence level grow the tree to the left
// without deepening the recursion.
int Parser::leftChain(int (Parser::*operand)(), int firstToken, int firstOp, int secondToken, int secondOp) {
  // "a - b - c" becomes minus(minus(a, b), c), grown in the loop rather than by recursion.
  int left = (this->*operand)();
  while (left >= 0 && (peek().kind == firstToken || peek().kind == secondToken)) {
    const int op = take().kind == firstToken ? firstOp : secondOp;
    const int right = (this->*operand)();
    left = right < 0 ? -1 : binary(op, left, right);
  }
  return left;
}

int Parser::sum() { return leftChain(&Parser::product, Token::plus, Node::plus, Token::minus, Node::minus); }

int Parser::product() {
  return leftChain(&Parser::signedValue, Token::times, Node::times, Token::divided, Node::divided);
}

int Parser::signedValue() {
  // A sign applies to a whole power: "-2^2" becomes sign(raised(2, 2)), that is -4.
  if (peek().kind == Token::plus || peek().kind == Token::minus) {
    if (!enter()) return -1;
    const Token& sign = take();
    const int child = signedValue();
    --depth_;
    if (child < 0) return -1;
    Node n;
    n.kind = Node::sign;
    n.op = sign.kind == Token::minus ? Node::negative : Node::positive;
    n.start = sign.start;
    n.end = nodes_[child].end;
    n.children = {child};
    return add(std::move(n));
  }
  const int base = postfix();
  if (base < 0 || peek().kind != Token::raised) return base;
  take();
  if (!enter()) return -1;
  // The exponent is another signedValue, so "2^3^2" groups as 2^(3^2) and "2^-1" is accepted.
  const int exponent = signedValue();
  --depth_;
  return exponent < 0 ? -1 : binary(Node::raised, base, exponent);
}

int Parser::postfix() {
  const int a = atom();
  if (a < 0) return -1;
  const int kind = nodes_[a].kind;
  // Units and feet-inches attach only to a number or a parenthesised group; "(a + b) mm" takes a
  // unit, "x mm" does not.
  if (kind != Node::numberLeaf && kind != Node::parentheses) return a;
  // A name right after a number is always tried as a unit; unitAfter fails when it is not one.
  if (peek().kind == Token::nameToken) return unitAfter(a, take());
  if (kind == Node::numberLeaf && (peek().kind == Token::feet || peek().kind == Token::inches)) return feetAfter(a);
  return a;
}

// A whole power from 1 to 64 written with digits only belongs to the unit.
std::optional<int> unitPowerAt(const Token& t) {
  if (t.kind != Token::numberToken) return std::nullopt;
  // Digits only, so "mm^2.0" is not a unit power; the "^" is then left to signedValue and applies
  // to the whole united value.
  if (!std::all_of(t.chars.begin(), t.chars.end(), isDigit)) return std::nullopt;
  // "mm^65" is outside the range, so 65 is read as an ordinary exponent of the united value.
  if (t.number < 1 || t.number > 64) return std::nullopt;
  return static_cast<int>(t.number);
}

int Parser::unitAfter(int atom, const Token& nameToken) {
  const std::string name(nameToken.chars);
  const Unit* unit = unitBySymbol(name);
  // "5 sin(x)" or "5 mm(2)" is read as a missing operator, not a unit.
  const bool callFollows = peek().kind == Token::open;
  if (!unit || callFollows) {
    if (isFunctionName(name) || callFollows)
      return fail("an operator is missing before \"" + name + "\" at " + column(nameToken.start));
    // A symbol that matches only through unitByFoldedSymbol gets a "did you mean" with the table's
    // symbol.
    if (const Unit* near = unitByFoldedSymbol(name))
      return fail("unknown unit \"" + name + "\" at " + column(nameToken.start) + " (did you mean " +
                  std::string(near->symbol) + "?)");
    return fail("\"" + name + "\" at " + column(nameToken.start) + " is not a unit; an operator is missing before it");
  }
  Node n;
  n.kind = Node::withUnit;
  n.unit = unit;
  n.start = nodes_[atom].start;
  n.end = nameToken.end_;
  n.children = {atom};
  if (peek().kind == Token::raised) {
    // For "mm^-2" the tokens are "^", "-", "2"; the cursor skips all three, or only "^" and the
    // number when there is no minus.
    const bool negative = peek(1).kind == Token::minus;
    const Token& number = peek(negative ? 2 : 1);
    // When the number is no valid power nothing is consumed, and signedValue handles the "^" as an
    // ordinary power.
    if (auto p = unitPowerAt(number)) {
      n.unitPower = negative ? -*p : *p;
      n.end = number.end_;
      cursor_ += negative ? 3 : 2;
    }
  }
  return add(std::move(n));
}

int Parser::feetAfter(int atom) {
  Node n;
  n.kind = Node::feetInches;
  n.start = nodes_[atom].start;
  // take() consumes the mark. 6" gives 0 feet and 6 inches; 5' gives 5 feet, and 5' 6" also takes
  // the 6 and the inch mark.
  if (take().kind == Token::inches) {
    n.inches = nodes_[atom].number;
  } else {
    n.number = nodes_[atom].number;
    if (peek().kind == Token::numberToken && peek(1).kind == Token::inches) {
      n.inches = take().number;
      take();
    }
  }
  // The node ends where the last consumed token ends.
  n.end = tokens_[cursor_ - 1].end_;
  // The number atom is replaced: a feet-inches value is one leaf.
  nodes_.pop_back();
  return add(std::move(n));
}

int Parser::atom() {
  const Token& t = take();
  switch (t.kind) {
    case Token::numberToken: {
      Node n;
      n.number = t.number;
      n.start = t.start;
      n.end = t.end_;
      return add(std::move(n));
    }
    case Token::nameToken: break;
    case Token::open: return parentheses(t);
    case Token::close: return fail("a value is expected before \")\" at " + column(t.start));
    case Token::semicolon: return fail("a value is expected before \";\" at " + column(t.start));
    case Token::end: return fail("the expression ends where a value is expected");
    default: return fail("a value is expected at " + column(t.start) + ", not \"" + std::string(t.chars) + "\"");
  }
  const std::string name(t.chars);
  // Any name followed by "(" is parsed as a call; call() refuses names not in kFunctions.
  if (peek().kind == Token::open) return call(t);
  if (isFunctionName(name))
    return fail(name + " at " + column(t.start) + " needs its value in parentheses: " + name + "(...)");
  Node n;
  n.start = t.start;
  n.end = t.end_;
  // Only uppercase PI is the constant, matching nameProblem.
  if (name == "PI") {
    n.kind = Node::piConstant;
    n.number = std::numbers::pi;
    n.text = name;
  } else if (const Unit* unit = unitBySymbol(name)) {
    n.kind = Node::unitAlone;
    n.unit = unit;
  } else {
    // Any other name is taken as a parameter without checking that one exists; evaluation resolves
    // it through the lookup.
    n.kind = Node::parameterName;
    n.text = name;
    n.constant = false;
  }
  return add(std::move(n));
}

int Parser::parentheses(const Token& open) {
  if (peek().kind == Token::close) return fail("the parentheses at " + column(open.start) + " are empty");
  // Inside parentheses parsing restarts at the lowest precedence, so "(a < b)" is allowed there.
  const int inner = comparison();
  if (inner < 0) return -1;
  if (peek().kind != Token::close) return fail("\"(\" at " + column(open.start) + " is never closed");
  Node n;
  n.kind = Node::parentheses;
  n.start = open.start;
  n.end = take().end_;
  n.children = {inner};
  return add(std::move(n));
}

int Parser::call(const Token& nameToken) {
  const std::string name(nameToken.chars);
  if (!isFunctionName(name)) return fail("unknown function \"" + name + "\" at " + column(nameToken.start));
  const Token& open = take();
  // "sqrt()" is refused here; the number of values is not checked while parsing.
  if (peek().kind == Token::close) return fail(name + " at " + column(nameToken.start) + " needs a value");
  Node n;
  n.kind = Node::call;
  n.text = name;
  n.start = nameToken.start;
  while (true) {
    // Values are separated by ";"; each is a full comparison, so "if(a < b; 1; 2)" parses.
    const int value = comparison();
    if (value < 0) return -1;
    n.children.push_back(value);
    if (peek().kind == Token::semicolon) {
      take();
      continue;
    }
    if (peek().kind != Token::close) return fail("\"(\" at " + column(open.start) + " is never closed");
    n.end = take().end_;
    return add(std::move(n));
  }
}

int Parser::endOfExpression(int root) {
  const Token& t = peek();
  // Only the end token completes a parse; anything left over is reported with the likeliest cause.
  if (t.kind == Token::end) return root;
  if (t.kind == Token::close) return fail("\")\" at " + column(t.start) + " has no matching \"(\"");
  if (t.kind == Token::semicolon) return fail("\";\" at " + column(t.start) + " is only used between a function's values");
  return fail("an operator is missing before \"" + std::string(t.chars) + "\" at " + column(t.start));
}

core::Result<Expression::Impl> Parser::run() {
  // Empty or whitespace-only text has only the end token and is refused.
  if (peek().kind == Token::end) return formError("a value is needed");
  int root = comparison();
  if (root >= 0) root = endOfExpression(root);
  // The fallback message covers a -1 with no recorded error.
  if (root < 0) return error_ ? *error_ : formError("the expression could not be read");
  Expression::Impl impl;
  impl.text = std::string(text_);
  impl.root = root;
  for (const Node& n : nodes_)
    if (n.kind == Node::parameterName) impl.names.push_back(n.text);
  // Sorting and removing duplicates lists each name once in byte order, whatever order or
  // repetition it had in the text.
  std::sort(impl.names.begin(), impl.names.end());
  impl.names.erase(std::unique(impl.names.begin(), impl.names.end()), impl.names.end());
  impl.nodes = std::move(nodes_);
  return impl;
}

}  // namespace

bool isFunctionName(std::string_view name) {
  return std::find(std::begin(kFunctions), std::end(kFunctions), name) != std::end(kFunctions);
}

core::Error formError(std::string message, core::SourceLocation where) {
  return core::Error(core::code::refused, std::move(message), where);
}

Expression::Expression() {
  // One empty value shared by every default expression; built once, safely.
  static const std::shared_ptr<const Impl> empty = std::make_shared<const Impl>();
  impl_ = empty;
}

core::Result<Expression> Expression::parse(std::string_view text) {
  // kMaxLength is measured in bytes of the text.
  if (text.size() > kMaxLength)
    return formError("an expression may be at most " + core::integerText(kMaxLength) + " characters long");
  auto tokens = tokenize(text);
  if (core::isError(tokens)) return core::errorOf(tokens);
  Parser parser(text, std::move(core::valueOf(tokens)));
  auto impl = parser.run();
  if (core::isError(impl)) return core::errorOf(impl);
  return Expression(std::make_shared<const Impl>(std::move(core::valueOf(impl))));
}

std::string Expression::replaceName(std::string_view oldName, std::string_view newName) const {
  std::vector<const Node*> hits;
  for (const Node& n : impl_->nodes)
    if (n.kind == Node::parameterName && n.text == oldName) hits.push_back(&n);
  // Replacing from the last hit backwards keeps earlier offsets valid when the names differ in
  // length: renaming a to bb in "a+a" edits offset 2, then 0, giving "bb+bb".
  std::sort(hits.begin(), hits.end(), [](const Node* a, const Node* b) { return a->start > b->start; });
  std::string text = impl_->text;
  // Only parameterName nodes are hits, so function names, units and longer names containing
  // oldName stay as they are.
  for (const Node* n : hits) text.replace(n->start, n->end - n->start, newName);
  return text;
}

std::string nameProblem(std::string_view name) {
  if (name.empty()) return "a name is needed";
  // Uses the tokenizer's own character tests, so an accepted name reads back as a single name
  // token.
  if (!isNameStart(name[0])) return "a name must start with a letter or an underscore";
  if (!std::all_of(name.begin(), name.end(), isNameChar)) return "a name may hold letters, digits and underscores only";
  const std::string q = core::quoted(name);
  if (unitBySymbol(name)) return q + " is a unit and cannot be a name";
  if (isFunctionName(name)) return q + " is a function and cannot be a name";
  if (name == "PI") return q + " is a constant and cannot be a name";
  return {};
}

}  // namespace torv::kest::params
