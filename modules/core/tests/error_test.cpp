/*
 * Checks that Result holds either a value or an Error: half gives n/2 for even input and a refused
 * error naming an odd input, and reading the value of an error throws. It also checks that an
 * Error records where it was made, and what quoted does with empty text.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "torv/core/result.hpp"

namespace torv::core {
namespace {

Result<int> half(int n) {
  if (n % 2 != 0) return refused("odd number " + quoted(std::to_string(n)));
  return n / 2;
}

TEST(Result, HoldsTheValueOrTheError) {
  auto good = half(8);
  ASSERT_FALSE(isError(good));
  EXPECT_EQ(valueOf(good), 4);

  auto bad = half(3);
  ASSERT_TRUE(isError(bad));
  EXPECT_EQ(errorOf(bad).code, code::refused);
  EXPECT_EQ(errorOf(bad).message, "odd number \"3\"");
}

TEST(Result, ReadingTheValueOfAnErrorThrows) {
  auto bad = half(5);
  EXPECT_THROW((void)valueOf(bad), std::bad_variant_access);
}

TEST(Error, RecordsWhereItWasRaised) {
  // The expected line is the next one, because the recorded location is where notFound is called.
  const int line = __LINE__ + 1;
  Error e = notFound("no parameter \"d1\"");
  EXPECT_EQ(e.code, code::notFound);
  EXPECT_EQ(e.where.line(), static_cast<unsigned>(line));
  EXPECT_NE(std::string(e.where.file_name()).find("error_test.cpp"), std::string::npos);
  EXPECT_NE(std::string(e.where.function_name()).find("TestBody"), std::string::npos);
}

TEST(Error, QuotedPutsTheNameBetweenDoubleQuotes) {
  EXPECT_EQ(quoted("width"), "\"width\"");
  EXPECT_EQ(quoted(""), "\"\"");
}

}  // namespace
}  // namespace torv::core
