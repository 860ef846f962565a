/*
 * Checks parseOptions and optionValue. parseOptions sorts the words after a command into flags,
 * valued options, repeated sheets, positional words and pass-through words. Refusals are thrown
 * Failures, and their messages are compared exactly.
 */
#include <gtest/gtest.h>


#include "torv/headless/failure.hpp"
#include "torv/headless/options.hpp"

namespace torv::kest::headless {
namespace {

using Words = std::vector<std::string>;

// The words after the command word "cmd", parsed as the dispatcher does.
Options parsed(Words words) {
  words.insert(words.begin(), "cmd");
  return parseOptions(words, 1);
}

// Returns the Failure message, or "(accepted)" when nothing is thrown, so both outcomes compare as
// strings.
std::string refusalOf(Words words) {
  try {
    (void)parsed(std::move(words));
  } catch (const Failure& f) {
    return f.what();
  }
  return "(accepted)";
}

TEST(ParseOptions, NothingGivenLeavesEveryFieldEmpty) {
  const Options o = parsed({});
  EXPECT_TRUE(o.positional.empty() && o.passThrough.empty() && o.sheets.empty());
  EXPECT_FALSE(o.json || o.save || o.partsOnly || o.perComponent || o.perBody || o.ascii || o.transparent || o.faces);
  // Optional fields must be unset, not holding an empty value.
  EXPECT_FALSE(o.output || o.quality || o.design || o.size || o.comment);
}

TEST(ParseOptions, TheCommandWordIsNeverRead) {
  // Start index 1 skips --json at index 0, so it is read neither as a flag nor as a positional
  // word.
  const Options o = parseOptions({"--json", "d.kxdesign"}, 1);
  EXPECT_FALSE(o.json);
  EXPECT_EQ(o.positional, Words{"d.kxdesign"});
}

TEST(ParseOptions, EachFlagSetsItsOwnField) {
  const struct {
    const char* word;
    bool Options::*field;
  } cases[] = {
      {"--json", &Options::json},          {"--save", &Options::save},
      {"--parts-only", &Options::partsOnly}, {"--per-component", &Options::perComponent},
      {"--per-body", &Options::perBody},   {"--ascii", &Options::ascii},
      {"--transparent", &Options::transparent}, {"--faces", &Options::faces},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // The flag is given twice to show repeats are accepted. The sum of all flags below shows that
    // no other field is set.
    const Options o = parsed({c.word, c.word, "x"});
    EXPECT_TRUE(o.*c.field);
    EXPECT_EQ(o.positional, Words{"x"});
    const int set = o.json + o.save + o.partsOnly + o.perComponent + o.perBody + o.ascii + o.transparent + o.faces;
    EXPECT_EQ(set, 1);
  }
}

TEST(ParseOptions, EachValuedOptionFillsItsOwnField) {
  const struct {
    const char* word;
    std::optional<std::string> Options::*field;
  } cases[] = {
      {"--quality", &Options::quality}, {"--sketch", &Options::sketch},   {"--component", &Options::component},
      {"--layers", &Options::layers},   {"--deviation", &Options::deviation}, {"--angle", &Options::angle},
      {"--schema", &Options::schema},   {"--units", &Options::units},     {"--output", &Options::output},
      {"-o", &Options::output},         {"--design", &Options::design},   {"--format", &Options::format},
      {"--view", &Options::view},       {"--style", &Options::style},     {"--section", &Options::section},
      {"--comment", &Options::comment}, {"--analysis", &Options::analysis}, {"--size", &Options::size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // --json after a valued option is taken as that option's value. The option as the last word is
    // refused.
    const Options o = parsed({"a", c.word, "--json", "b"});
    EXPECT_EQ(o.*c.field, "--json");  // a value is taken whatever it looks like
    EXPECT_FALSE(o.json);
    EXPECT_EQ(o.positional, (Words{"a", "b"}));
    EXPECT_EQ(refusalOf({"a", c.word}), std::string(c.word) + " needs a value.");
  }
}

TEST(ParseOptions, TheLastValueWinsAndSheetsAppend) {
  // -o and --output fill one field, and the later value wins. --sheet instead collects each value
  // in order.
  const Options o = parsed({"d.kxdesign", "--output", "a.step", "-o", "b.step", "--sheet", "A", "--sheet", "B"});
  EXPECT_EQ(o.output, "b.step");
  EXPECT_EQ(o.sheets, (Words{"A", "B"}));
  EXPECT_EQ(refusalOf({"--sheet"}), "--sheet needs a value.");
}

TEST(ParseOptions, AnEmptyValueIsGiven) {
  const Options o = parsed({"--comment", ""});
  ASSERT_TRUE(o.comment.has_value());
  EXPECT_EQ(*o.comment, "");
}

TEST(ParseOptions, WordsAfterTheFirstDoubleDashPassThrough) {
  // After the first --, every word passes through unparsed, even a later --. A -- taken as an
  // option's value starts no pass-through.
  Options o = parsed({"s.py", "--", "--json", "x", "--", "--bogus"});
  EXPECT_EQ(o.passThrough, (Words{"--json", "x", "--", "--bogus"}));
  EXPECT_FALSE(o.json);
  EXPECT_EQ(o.positional, Words{"s.py"});

  o = parsed({"--output", "--"});
  EXPECT_EQ(o.output, "--");
  EXPECT_TRUE(o.passThrough.empty());
}

TEST(ParseOptions, UnknownDoubleDashWordsAreRefusedAndSingleDashWordsArePositional) {
  // Double-dash words must match an option exactly, case included, and --output=x is not split
  // into option and value.
  EXPECT_EQ(refusalOf({"--Json"}), "There is no option --Json. Try: quorvane-cli help");
  EXPECT_EQ(refusalOf({"d", "--output=x"}), "There is no option --output=x. Try: quorvane-cli help");
  EXPECT_EQ(refusalOf({"---"}), "There is no option ---. Try: quorvane-cli help");
  // Single-dash words, a lone dash and the empty word are all positional.
  const Options o = parsed({"-x=1", "-", "-h", "", "d"});
  EXPECT_EQ(o.positional, (Words{"-x=1", "-", "-h", "", "d"}));
}

TEST(OptionValue, TakesTheNextWordAndMovesOntoIt) {
  const Words args{"cmd", "--view", "top", "x"};
  std::size_t index = 1;
  // The index moves onto the returned value, so the caller's next step goes past it. At the last
  // word a Failure is thrown.
  EXPECT_EQ(optionValue(args, index, "--view"), "top");
  EXPECT_EQ(index, 2u);
  index = 3;
  try {
    (void)optionValue(args, index, "--view");
    ADD_FAILURE() << "a missing value was accepted";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "--view needs a value.");
  }
}

}  // namespace
}  // namespace torv::kest::headless
