/*
 * Checks two argument readers used by scripts. measureFrom turns a word into the powers a
 * parameter measures and refuses any other word with one fixed message. pathListArg turns None,
 * one text, or any iterable of texts and path objects into a list of filesystem paths, and lets
 * Python's own error through when the value cannot be iterated.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "parameter_kind_and_folders.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::eval;
using testing::failure;
using testing::startedHost;

// The powers read in the order length, angle, mass, time, so area is {2, 0, 0, 0} and a bare
// number has all four at zero.
TEST(ReadersTwoMeasureKind, EachWordGivesItsPowers) {
  const struct {
    const char* word;
    params::Dimension dimension;
  } cases[] = {
      {"length", {1, 0, 0, 0}}, {"angle", {0, 1, 0, 0}}, {"number", {0, 0, 0, 0}}, {"mass", {0, 0, 1, 0}},
      {"time", {0, 0, 0, 1}},   {"area", {2, 0, 0, 0}},  {"volume", {3, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(measureFrom(c.word), c.dimension);
  }
}

TEST(ReadersTwoMeasureKind, OtherWordsAreRefusedExactly) {
  // Matching is exact: another word, a different case, a trailing space and the empty word are all
  // refused.
  for (const char* word : {"weight", "Length", "length ", ""}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(failure([&] { return measureFrom(word); }),
              std::string("Error: \"") + word +
                  "\" is not something a parameter can measure (length, angle, number, mass, time, area, volume).");
  }
}

TEST(ReadersTwoPathList, NoneOneTextOrAnIterableOfPathsAndTexts) {
  startedHost();
  py::exec("import pathlib", py::module_::import("__main__").attr("__dict__"));
  using Paths = std::vector<std::filesystem::path>;
  EXPECT_EQ(pathListArg(eval("None")), Paths{});
  EXPECT_EQ(pathListArg(eval("'a'")), Paths{"a"});
  EXPECT_EQ(pathListArg(eval("[pathlib.Path('x'), 'y']")), (Paths{"x", "y"}));
  EXPECT_EQ(pathListArg(eval("('d/e', pathlib.Path('f/g'))")), (Paths{"d/e", "f/g"}));
  // A non-ASCII text keeps its character when it becomes a path.
  EXPECT_EQ(pathListArg(eval("'caf\\u00e9'")), Paths{std::filesystem::path(u8"caf\u00e9")});
}

TEST(ReadersTwoPathList, WhatCannotBeIteratedFailsAsPythonFails) {
  startedHost();
  // A bare integer is not iterable, so the failure seen is Python's TypeError rather than a
  // message written by the reader.
  EXPECT_EQ(failure([] { return pathListArg(eval("5")); }), "TypeError");
}

}  // namespace
}  // namespace torv::kest::script
