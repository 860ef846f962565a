/*
 * Checks what a script meets when a binding fails. The probe module fails in two ways: through
 * raiseScriptError and valueOf, and through argument, cast and plain C++ failures. The runs print
 * which Python exception each failure becomes. A refusal reaches the script as quorvane.Error
 * carrying only its message. The other failures keep pybind11's TypeError or RuntimeError.
 */
#include <pybind11/embed.h>

#include "fixtures.hpp"
#include "torv/script/script_error.hpp"

namespace py = pybind11;

// Bindings that fail in each way a binding can, to see what the script meets.
PYBIND11_EMBEDDED_MODULE(quorvane_probe, m) {
  m.def("refuse", [](const std::string& text) { torv::kest::script::raiseScriptError(text); });
  m.def("core_refusal", [] {
    torv::core::Result<int> r = torv::core::refused("that component is not in the design");
    return torv::kest::script::valueOf(r);
  });
  m.def("bad_cast", [](py::object o) { return o.cast<int>(); });
  m.def("plain_failure", [] { throw std::logic_error("plain failure"); });
  m.def("takes_int", [](int i) { return i; });
}

namespace torv::kest::script {
namespace {

using testing::startedHost;

TEST(ScriptError, ValueOfCopiesTheValueOut) {
  core::Result<std::string> r = std::string("made");
  EXPECT_EQ(script::valueOf(r), "made");
}

TEST(ScriptError, ValueOfAnErrorThrowsItsMessageAlone) {
  core::Result<int> r = core::notFound("no such position");
  try {
    (void)script::valueOf(r);
    FAIL() << "no exception";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "no such position");
  }
}

// The copy constructor throws partway through the assignment, which leaves the variant holding
// neither a value nor an error. In that state valueOf throws std::bad_variant_access instead of a
// ScriptError.
TEST(ScriptError, ValueOfAnEmptyResultIsABadVariantAccess) {
  struct Throws {
    Throws() = default;
    Throws(const Throws&) { throw std::runtime_error("copy"); }
    Throws& operator=(const Throws&) = default;
  };
  core::Result<Throws> r = core::refused("x");
  try {
    r = Throws{};
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(r.valueless_by_exception());
  EXPECT_THROW((void)script::valueOf(r), std::bad_variant_access);
}

// The second try prints "Error" from an except RuntimeError, so quorvane.Error is a RuntimeError.
// Handlers a script already has for RuntimeError therefore also catch refusals.
TEST(ScriptError, ARefusalReachesTheScriptAsErrorAndAsRuntimeError) {
  auto r = startedHost().run(
      "import quorvane, quorvane_probe as p\n"
      "try:\n    p.refuse('The design is closed.')\nexcept quorvane.Error as e:\n    print(repr(str(e)))\n"
      "try:\n    p.refuse('x')\nexcept RuntimeError as e:\n    print(type(e).__name__)\n"
      "try:\n    p.core_refusal()\nexcept quorvane.Error as e:\n    print(str(e))\n",
      "s.py", {});
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.output, "'The design is closed.'\nError\nthat component is not in the design\n");
}

// Each case would print 'module Error' if it had become quorvane.Error. Printing pybind11's own
// type name shows that these failures are not turned into the module's Error.
TEST(ScriptError, OtherFailuresKeepTheBindingLibrarysTranslation) {
  const struct {
    const char* call;
    const char* says;
  } cases[] = {
      {"p.takes_int('x')", "TypeError"},
      {"p.takes_int(1.5)", "TypeError"},
      {"p.bad_cast('x')", "RuntimeError"},
      {"p.plain_failure()", "RuntimeError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    auto r = startedHost().run(
        std::string("import quorvane, quorvane_probe as p\ntry:\n    ") + c.call +
            "\nexcept quorvane.Error:\n    print('module Error')\nexcept Exception as e:\n"
            "    print(type(e).__name__)\n",
        "s.py", {});
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.output, std::string(c.says) + "\n");
  }
}

}  // namespace
}  // namespace torv::kest::script
