/*
 * Table-driven checks of leadingNumber, leadingInt and readSize. Each case pairs input text with
 * the expected optional result and echoes the text on failure.
 */
#include <gtest/gtest.h>

#include <optional>

#include "option_numbers.hpp"

namespace torv::kest::headless {
namespace {

// A dangling exponent such as "1e" or "3e+" is left off the number. Text with no digits, an
// overflow like "1e999", "inf" and "nan" give nothing.
TEST(OptionNumbers, ALeadingNumberIsTheLongestDecimalPrefix) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0.05mm", 0.05}, {" \t+15deg", 15.0}, {".5", 0.5},    {"5.", 5.0},          {"-.5e-3x", -0.0005},
      {"1e", 1.0},      {"2E+2", 200.0},     {"3e+", 3.0},   {"", std::nullopt},   {".", std::nullopt},
      {"-", std::nullopt}, {"e5", std::nullopt}, {"x1", std::nullopt}, {"1e999", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// 2147483648 is one past the int maximum and gives nothing. A sign must touch its digits.
TEST(OptionNumbers, ALeadingIntStopsAtTheFirstOtherCharacter) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"95abc", 95}, {"  -7", -7}, {"+3", 3}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"x9", std::nullopt}, {"- 5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingInt(c.text), c.value) << '"' << c.text << '"';
}

// Blanks may come before either number but not before the x. An uppercase X, any trailing text and
// a trailing blank are all refused.
TEST(OptionNumbers, ASizeIsTwoIntsAroundALowerCaseXAndNothingAfter) {
  using Size = std::optional<std::pair<int, int>>;
  const struct {
    const char* text;
    Size size;
  } cases[] = {
      {"1920x1080", std::pair{1920, 1080}}, {" 640x 480", std::pair{640, 480}}, {"-5x+7", std::pair{-5, 7}},
      {"8x8", std::pair{8, 8}},             {"1920X1080", std::nullopt},        {"1920x1080px", std::nullopt},
      {"1920", std::nullopt},               {"1920x", std::nullopt},            {"640 x480", std::nullopt},
      {"640x480 ", std::nullopt},           {"x480", std::nullopt},             {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(readSize(c.text), c.size) << '"' << c.text << '"';
}

}  // namespace
}  // namespace torv::kest::headless
