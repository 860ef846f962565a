/*
 * Tests `edited`, which runs a C++ callable on a design reference as one named undo step and
 * passes back the callable's result. Rename edits show steps are named and stacked newest first,
 * and that no transaction stays open afterwards. A failing edit is rolled back whole while the
 * redo list is kept, and a closed design never runs the callable.
 */
#include <stdexcept>

#include <pybind11/embed.h>

#include "edit_step.hpp"
#include "readers_one_fixtures.hpp"

namespace torv::kest::script {
namespace {

using testing::failure;
using testing::ReadersOneDesign;

// An edit that renames the first body and returns what it was given.
auto readersOneRename(const char* name) {
  // Captures the C string pointer, so it must be a literal or outlive the lambda; returning 7
  // shows that `edited` hands back the callable's own result.
  return [name](model::Design& d) {
    d.bodies.front().name = name;
    return 7;
  };
}

TEST(ReadersOneEditStep, EachEditIsOneNamedStepAndItsResultComesBack) {
  ReadersOneDesign d;
  (void)d.cube();
  EXPECT_EQ(edited(d.ref, "Rename A", readersOneRename("A")), 7);
  EXPECT_EQ(edited(d.ref, "Rename B", readersOneRename("B")), 7);
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"Rename B", "Rename A"}));
  EXPECT_FALSE(d.design.inTransaction());
}

TEST(ReadersOneEditStep, AFailedEditLeavesTheDesignAndTheRedoListAsTheyWere) {
  ReadersOneDesign d;
  (void)d.cube();
  (void)edited(d.ref, "Rename A", readersOneRename("A"));
  ASSERT_TRUE(d.design.undo());
  // The explicit int return type gives the lambda the same result type as a real edit, although
  // its body only raises.
  auto failing = [](model::Design& design) -> int {
    design.bodies.front().name = "half done";
    raiseScriptError("refused");
  };
  EXPECT_EQ(failure([&] { return edited(d.ref, "Fails", failing); }), "Error: refused");
  // The half-done rename is rolled back, the undo list stays empty, and the redo step is kept.
  EXPECT_EQ(d.design.bodies.front().name, "Cube");
  EXPECT_TRUE(d.design.undoNames().empty());
  EXPECT_EQ(d.design.redoNames(), std::vector<std::string>{"Rename A"});
  EXPECT_FALSE(d.design.inTransaction());
}

TEST(ReadersOneEditStep, AClosedDesignRunsNothing) {
  ReadersOneDesign d;
  bool ran = false;
  // Clearing the design pointer makes the reference a closed design; the callable is never called.
  d.ref->design = nullptr;
  EXPECT_EQ(failure([&] { return edited(d.ref, "Any", [&](model::Design&) { return ran = true; }); }),
            "Error: The design is closed.");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace torv::kest::script
