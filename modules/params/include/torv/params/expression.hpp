#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/params/quantity.hpp"
#include "torv/params/units.hpp"

namespace torv::kest::params {

// Answers a parameter name with its value; may be empty (answers nothing).
using Lookup = std::function<core::Result<Quantity>(std::string_view)>;

// A parsed expression: immutable, shared by reference, cheap to copy. The
// default value is the one shared empty expression.
class Expression {
 public:
  struct Node {
    enum Kind : int { numberLeaf, piConstant, parameterName, unitAlone, withUnit, feetInches, sign, operation, parentheses, call };
    enum Operator : int { plus, minus, times, divided, raised, less, lessEqual, greater, greaterEqual, equal, notEqual,
                          negative = 11, positive = 12 };
    int kind = numberLeaf;
    int start = 0;  // byte range in the text, end exclusive
    int end = 0;
    double number = 0;  // a number, pi, or the feet of a feet-inches value
    double inches = 0;
    std::string text;  // parameter, function or constant name
    const Unit* unit = nullptr;
    int unitPower = 1;
    int op = 0;
    std::vector<int> children;  // indices into the node vector, always smaller
    bool constant = true;       // reads no parameter
  };

  struct Impl {
    std::string text;
    std::vector<Node> nodes;  // children come before their parents
    int root = -1;            // -1 only for the empty expression
    std::vector<std::string> names;  // parameters read, byte order, each once
  };

  Expression();

  // The first error found (code 1, with a column where there is a place).
  [[nodiscard]] static core::Result<Expression> parse(std::string_view text);

  [[nodiscard]] bool isEmpty() const { return impl_->root < 0; }
  [[nodiscard]] const std::vector<std::string>& names() const { return impl_->names; }
  [[nodiscard]] const std::string& text() const { return impl_->text; }
  [[nodiscard]] const Impl& impl() const { return *impl_; }

  // The text with every parameter name `oldName` replaced by `newName`
  // (unchecked); function names, units and parts of longer names stay.
  [[nodiscard]] std::string replaceName(std::string_view oldName, std::string_view newName) const;

  // The value, which must have `needed`; `what` is the subject of that
  // message ("this value" when empty). Bare numbers get no units here.
  [[nodiscard]] core::Result<Quantity> evaluate(const Lookup& lookup, Dimension needed, std::string_view what) const;

 private:
  explicit Expression(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

// Why `name` cannot name a parameter; empty when it can.
[[nodiscard]] std::string nameProblem(std::string_view name);

// An expression of the wrong form or kind (code 1).
[[nodiscard]] core::Error formError(std::string message,
                                    core::SourceLocation where = core::SourceLocation::current());

}  // namespace torv::kest::params
