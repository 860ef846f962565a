/*
 * Checks the number text helpers. Doubles are written as short dot-decimal text that parses back
 * to the same value, integers and the fixed and general formats give set spellings, and parsing
 * refuses anything but a whole number. The same table of cases runs once under the default locale
 * and again under a comma-decimal locale, which CommaLocale switches on for one test and restores
 * in its destructor. A seeded generator then feeds arbitrary bit patterns through the round trip.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "torv/core/number_text.hpp"

namespace torv::core {
namespace {

// Switches the process to a locale whose decimal mark is a comma for the
// length of a test, and back afterwards.
class CommaLocale {
 public:
  CommaLocale() {
    // Passing null only queries the current locale, and the returned text can be overwritten by
    // the next setlocale call, so it is copied into saved_ before anything is switched.
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    // Names are tried in order and the first one the system accepts wins; when none is accepted,
    // active_ stays false and the locale is unchanged.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name)) {
        active_ = true;
        break;
      }
    }
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

void expectRoundTrips(double v) {
  const std::string text = numberText(v);
  EXPECT_EQ(text.find(','), std::string::npos) << text;
  auto back = parseNumber(text);
  ASSERT_TRUE(back.has_value()) << text;
  // Exact equality, not nearness: the shortest text must still name the very same double, though
  // zero and negative zero compare equal here.
  EXPECT_EQ(*back, v) << text;
}

void checkNumberText() {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},  {-2.5, "-2.5"}, {1e300, "1e+300"}, {3, "3"},
      {0, "0"},      {1e-7, "1e-07"}, {123456.75, "123456.75"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
    expectRoundTrips(c.value);
  }
  // Precision counts digits after the point for fixedText and significant digits for generalText,
  // so 1234567 to three significant digits is 1.23e+06.
  EXPECT_EQ(fixedText(2.0 / 3.0, 3), "0.667");
  EXPECT_EQ(fixedText(-1.5, 0), "-2");
  EXPECT_EQ(generalText(1234567.0, 3), "1.23e+06");
  EXPECT_EQ(generalText(0.5, 6), "0.5");
  EXPECT_EQ(*parseNumber("1.5e3"), 1500.0);
  EXPECT_EQ(*parseNumber("-0.25"), -0.25);
}

TEST(NumberText, WritesShortestTextThatReadsBackExactly) { checkNumberText(); }

TEST(NumberText, IgnoresACommaDecimalLocale) {
  CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no comma-decimal locale is installed (scripts/setup makes one)";
  // The C library now writes a comma; our helpers must not.
  char buffer[32];
  // Proves the locale really switched, so the checks that follow test the helpers rather than a
  // dot-decimal C library.
  std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
  ASSERT_STREQ(buffer, "0,5");
  checkNumberText();
  EXPECT_FALSE(parseNumber("0,5").has_value());
}

TEST(NumberText, RandomDoublesRoundTrip) {
  std::mt19937_64 random(20261217);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t b = bits(random);
    double v;
    // memcpy reinterprets the 64 random bits as a double, reaching subnormals, negative zero and
    // every exponent; NaN and infinity are skipped because NaN never equals itself and both have
    // fixed spellings.
    std::memcpy(&v, &b, sizeof v);
    if (!std::isfinite(v)) continue;
    expectRoundTrips(v);
  }
}

TEST(NumberText, RefusesTextThatIsNotAWholeNumber) {
  // The whole text must be consumed, so surrounding spaces, trailing units, a doubled sign or a
  // lone sign all fail; 1e999 fails because it overflows a double.
  for (const char* text : {"", " 1", "1 ", "1.5mm", "abc", "1e999", "--1", "+"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseNumber(text).has_value());
  }
  EXPECT_FALSE(parseInteger("12.5").has_value());
  EXPECT_FALSE(parseInteger("99999999999999999999").has_value());
  EXPECT_EQ(*parseInteger("-42"), -42);
  // The smallest int64 is the edge case, since its magnitude does not fit in an int64.
  EXPECT_EQ(integerText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(NumberText, NonFiniteValuesHaveFixedSpellings) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(numberText(inf), "inf");
  EXPECT_EQ(numberText(-inf), "-inf");
  // The sign of a NaN is not written.
  EXPECT_EQ(numberText(-std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(fixedText(inf, 2), "inf");
}

}  // namespace
}  // namespace torv::core
