/*
 * Drives a design through the embedded Python layer and checks three things: what each script
 * prints, which undo entries it leaves and what reaches the C++ model. Table cases each run on a
 * fresh ClassesOneDesign, so one case's edits and undo history cannot leak into the next. The
 * other tests cover several more behaviours. Designs made with q.Design() stay separate. Refused
 * calls leave no undo entry. Feature lookup returns the first match. Every member raises the same
 * error once the wrapped design pointer is cleared.
 */
#include <pybind11/embed.h>

#include "xact_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ClassesOneDesign;
using testing::XactCase;
using testing::xactCheck;
using testing::xactRun;

TEST(XactDesignProperties, EditsAndTheirUndoEntries) {
  // Each case is a name, a script, the output it must print and the undo entries it must leave. An
  // empty list means no step is recorded, as for the refused unit, the missing feature, a plain
  // lookup and regenerate. Setting the author to '' still records a step. roll_to on the last
  // feature prints False yet records one.
  const XactCase cases[] = {
      {"part number", "d.part_number = 'P-7'\nprint(d.undo_names[0], repr(d.description), d.part_number)\n",
       "Edit properties '' P-7\n", {"Edit properties"}},
      {"description", "d.description = 'Plate'\nprint(d.description, repr(d.part_number))\n", "Plate ''\n",
       {"Edit properties"}},
      {"author", "d.author = 'Ann \u00e9'\nprint(d.author)\n", "Ann \u00e9\n", {"Edit properties"}},
      {"the same text again is still a step", "d.author = ''\n", "", {"Edit properties"}},
      {"units", "d.set_units(length='in', precision=2)\n", "", {"Change units"}},
      {"an unknown unit",
       "try:\n    d.set_units(length='furlong')\nexcept q.Error as e:\n    print(e)\n",
       "\"furlong\" is not a unit.\n", {}},
      {"an unknown feature",
       "try:\n    d.feature('Nope')\nexcept q.Error as e:\n    print(e)\n", "There is no feature \"Nope\".\n", {}},
      {"a feature by its exact name", "print(d.feature('Extrude1').type)\n", "extrude\n", {}},
      {"roll to the last feature", "print(d.roll_to(d.feature('Extrude1')))\n", "False\n", {"Roll timeline"}},
      {"roll before a feature",
       "f = d.feature('Extrude1')\nprint(d.roll_before(f), f.rolled_back, d.needs_regeneration)\n",
       "True True False\n", {"Roll timeline"}},
      {"roll back to the end in one block",
       "f = d.feature('Extrude1')\nwith d.transaction('There and back'):\n    print(d.roll_before(f))\n"
       "    print(d.roll_to_end())\nprint(f.ok, d.roll_to_end())\n",
       "True\nTrue\nTrue False\n", {"Roll timeline", "There and back"}},
      {"regenerate is no step",
       "r = d.regenerate()\nprint(r['recomputed'], r['errors'], r['warnings'])\n"
       "r = d.regenerate(everything=True)\nprint([f.type for f in r['recomputed']], r['errors'])\n",
       "[] 0 0\n['sketch', 'extrude'] 0\n", {}},
  };
  for (const auto& c : cases) {
    ClassesOneDesign d;
    // A custom property is set before each case and checked after it, which shows that the
    // property edits leave custom entries untouched.
    d.design.properties.custom["finish"] = "anodised";
    xactCheck(d.design, c);
    EXPECT_EQ(d.design.properties.custom.at("finish"), "anodised") << c.name;
  }
}

TEST(XactDesignProperties, EditsReachTheDesign) {
  ClassesOneDesign d;
  auto run = xactRun(d.design,
                     "d.part_number = 'P-7'\nd.author = 'Ann'\nd.set_units(length='in')\n"
                     "d.roll_before(d.feature('Extrude1'))\n");
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(d.design.properties.partNumber, "P-7");
  EXPECT_EQ(d.design.author, "Ann");
  EXPECT_EQ(d.design.settings.units.length->symbol, "in");
  // roll_before on Extrude1 puts the marker on that feature. The single undo below restores the
  // default FeatureId and leaves the last feature healthy.
  EXPECT_EQ(d.design.marker, d.extrude);
  ASSERT_TRUE(d.design.undo());
  EXPECT_EQ(d.design.marker, model::FeatureId{});
  EXPECT_EQ(d.design.features.back().health, model::FeatureHealth::ok);
}

// Two script-made designs share nothing: a's author edit shows neither in b nor in the lent
// design's undo list. On b, regenerate leaves no entry, while roll_to_end records Roll timeline
// even though it returns False.
TEST(XactDesignProperties, NewDesignsAreTheirOwn) {
  model::Design lent(*scriptRegistry());
  auto run = xactRun(lent,
                     "a, b = q.Design(), q.Design()\na.author = 'x'\n"
                     "print(a == b, repr(b.author), a.undo_names, b.undo_names)\n"
                     "print(b.regenerate(), b.undo_names)\nprint(b.roll_to_end(), b.undo_names)\n");
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output,
            "False '' ['Edit properties'] []\n"
            "{'recomputed': [], 'errors': 0, 'warnings': 0} []\n"
            "False ['Roll timeline']\n");
  EXPECT_TRUE(lent.undoNames().empty());
}

// Each call must raise q.Error, print something and leave no undo entry. The feature of a fresh
// q.Design() fails at lookup with its own message. The other two messages are not pinned, and the
// length unit must stay mm.
TEST(XactDesignProperties, RefusalsBeforeAndInsideTheStep) {
  ClassesOneDesign d;
  const std::pair<const char*, const char*> cases[] = {
      {"d.roll_to(q.Design().feature('x'))", "There is no feature \"x\"."},
      {"d.set_units(length='deg')", nullptr},
      {"d.freeze(d.feature('Extrude1'))", nullptr},
  };
  for (const auto& [call, message] : cases) {
    auto run = xactRun(d.design, std::string("try:\n    ") + call + "\nexcept q.Error as e:\n    print(e)\n");
    ASSERT_TRUE(run.ok) << call << ": " << run.error;
    if (message) {
      EXPECT_EQ(run.output, std::string(message) + "\n") << call;
    }
    EXPECT_FALSE(run.output.empty()) << call;
    EXPECT_TRUE(d.design.undoNames().empty()) << call;
  }
  EXPECT_EQ(d.design.settings.units.length->symbol, "mm");
}

TEST(XactDesignProperties, TheEarlierOfTwoFeaturesOfOneNameWins) {
  ClassesOneDesign d;
  // With every feature renamed Twin, the lookup returns the first one, the sketch. The lowercase
  // name matches nothing, so names compare with case.
  for (auto& feature : d.design.features) feature.name = "Twin";
  auto run = xactRun(d.design, "print(d.feature('Twin').type)\ntry:\n    d.feature('twin')\n"
                               "except q.Error as e:\n    print(e)\n");
  ASSERT_TRUE(run.ok) << run.error;
  EXPECT_EQ(run.output, "sketch\nThere is no feature \"twin\".\n");
}

TEST(XactDesignProperties, AClosedDesignSaysSo) {
  ClassesOneDesign d;
  py::object design = py::cast(PyDesign{d.ref});
  // Clearing ref->design leaves the Python object alive but without a design. Each property read
  // and each method, even with no arguments, must then raise the closed message.
  d.ref->design = nullptr;
  for (const char* member : {"author", "part_number", "description"})
    EXPECT_EQ(testing::classesOneRaised([&] { return design.attr(member); }), "The design is closed.") << member;
  for (const char* method : {"roll_to_end", "regenerate", "set_units"})
    EXPECT_EQ(testing::classesOneRaised([&] { return design.attr(method)(); }), "The design is closed.") << method;
  EXPECT_EQ(testing::classesOneRaised([&] { return design.attr("feature")("x"); }), "The design is closed.");
}

}  // namespace
}  // namespace torv::kest::script
