#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What the words after a command say. The parser knows every option of
// every command and not which command runs, so an option a command does not
// use is accepted and ignored. Values stay text; a command that needs a
// number reads it and words its own refusal.
namespace torv::kest::headless {

struct Options {
  std::vector<std::string> positional;   // the words that are not options, in order
  std::vector<std::string> passThrough;  // every word after the first "--"
  std::vector<std::string> sheets;       // each "--sheet" value, in order
  bool json = false;
  bool save = false;
  bool partsOnly = false;
  bool perComponent = false;
  bool perBody = false;
  bool ascii = false;
  bool transparent = false;
  // An optional value is given when its option appeared, even with an empty word.
  std::optional<std::string> quality;
  std::optional<std::string> sketch;
  std::optional<std::string> component;
  std::optional<std::string> layers;
  bool faces = false;
  std::optional<std::string> deviation;
  std::optional<std::string> angle;
  std::optional<std::string> schema;
  std::optional<std::string> units;
  std::optional<std::string> output;  // "--output" or "-o"
  std::optional<std::string> design;
  std::optional<std::string> format;
  std::optional<std::string> view;
  std::optional<std::string> style;
  std::optional<std::string> size;
  std::optional<std::string> section;
  std::optional<std::string> analysis;
  std::optional<std::string> comment;
};

// Reads `args` from index `first` (the command word is never an option).
// Throws Failure for an unknown "--" word and for a valued option that ends
// the list.
[[nodiscard]] Options parseOptions(const std::vector<std::string>& args, std::size_t first);
// The word after `args[index]`, moving `index` onto it; throws Failure
// (`option` + " needs a value.") when there is none.
[[nodiscard]] std::string optionValue(const std::vector<std::string>& args, std::size_t& index,
                                      const std::string& option);

}  // namespace torv::kest::headless
