/*
 * Turns command-line words into an Options by table lookup. Each field is reached through a member
 * pointer, so one loop can set any field. A word is tried as a boolean flag, then as a
 * value-taking option from the early table, then as --faces, then the late table, then --sheet. A
 * word left over becomes positional, or is refused if it starts with "--". A bare "--" stops
 * parsing and hands every later word to passThrough.
 */
#include <array>
#include <string_view>

#include "torv/headless/failure.hpp"
#include "torv/headless/options.hpp"

namespace torv::kest::headless {
namespace {

using Flag = bool Options::*;
using Valued = std::optional<std::string> Options::*;

// The tests run in this order; the order matters only in that "--" comes first.
constexpr std::array<std::pair<std::string_view, Flag>, 7> kFlags{{
    {"--json", &Options::json},
    {"--save", &Options::save},
    {"--parts-only", &Options::partsOnly},
    {"--per-component", &Options::perComponent},
    {"--per-body", &Options::perBody},
    {"--ascii", &Options::ascii},
    {"--transparent", &Options::transparent},
}};

constexpr std::array<std::pair<std::string_view, Valued>, 4> kEarlyValued{{
    {"--quality", &Options::quality},
    {"--sketch", &Options::sketch},
    {"--component", &Options::component},
    {"--layers", &Options::layers},
}};

// "--sheet" is not here: it appends instead of replacing.
constexpr std::array<std::pair<std::string_view, Valued>, 14> kLateValued{{
    {"--deviation", &Options::deviation},
    {"--angle", &Options::angle},
    {"--schema", &Options::schema},
    {"--units", &Options::units},
    {"--output", &Options::output},
    {"-o", &Options::output},
    {"--design", &Options::design},
    {"--format", &Options::format},
    {"--view", &Options::view},
    {"--style", &Options::style},
    {"--section", &Options::section},
    {"--comment", &Options::comment},
    {"--analysis", &Options::analysis},
    {"--size", &Options::size},
}};

// Linear search that returns the member pointer stored for word. When the table lacks word it
// returns a null member pointer, which the callers test as false.
template <class Table>
auto findIn(const Table& table, std::string_view word) -> decltype(table.begin()->second) {
  for (const auto& [name, member] : table)
    if (name == word) return member;
  return nullptr;
}

// One word at `index`; moves `index` past a value it takes.
void readWord(const std::vector<std::string>& args, std::size_t& index, Options& options) {
  const std::string& word = args[index];
  if (Flag flag = findIn(kFlags, word)) {
    options.*flag = true;
  } else if (Valued valued = findIn(kEarlyValued, word)) {
    // optionValue moves index onto the value, so the caller's loop resumes after it.
    options.*valued = optionValue(args, index, word);
  } else if (word == "--faces") {
    options.faces = true;
  } else if (Valued late = findIn(kLateValued, word)) {
    // A repeated option keeps the last value given, because each assignment replaces the one
    // before.
    options.*late = optionValue(args, index, word);
  } else if (word == "--sheet") {
    options.sheets.push_back(optionValue(args, index, word));
  } else if (word.size() > 1 && word.compare(0, 2, "--") == 0) {
    throw Failure("There is no option " + word + ". Try: quorvane-cli help");
  } else {
    options.positional.push_back(word);
  }
}

}  // namespace

std::string optionValue(const std::vector<std::string>& args, std::size_t& index, const std::string& option) {
  // When the option is the last word there is no value, so "--output" alone throws instead of
  // reading past args.
  if (index + 1 >= args.size()) throw Failure(option + " needs a value.");
  ++index;
  return args[index];
}

Options parseOptions(const std::vector<std::string>& args, std::size_t first) {
  Options options;
  // first lets callers skip leading words such as the command name.
  for (std::size_t index = first; index < args.size(); ++index) {
    // This is checked before readWord, so "--" is never reported as an unknown option. A "--" that
    // follows a value-taking option is consumed as its value and never reaches this test.
    if (args[index] == "--") {
      options.passThrough.assign(args.begin() + static_cast<std::ptrdiff_t>(index) + 1, args.end());
      break;
    }
    readWord(args, index, options);
  }
  return options;
}

}  // namespace torv::kest::headless
