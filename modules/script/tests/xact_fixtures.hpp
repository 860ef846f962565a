#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "classes_one_fixtures.hpp"

namespace torv::kest::script::testing {

// What a script run gave: whether it ran through, its output and its error.
struct XactRun {
  bool ok = false;
  std::string output;
  std::string error;
};

// Runs the script with the design current and bound to `d`.
inline XactRun xactRun(model::Design& design, const std::string& source) {
  setCurrentDesign(&design, {});
  auto r = startedHost().run("import quorvane as q\nd = q.design()\n" + source, "xact.py", {});
  setCurrentDesign(nullptr, {});
  return {r.ok, r.output, r.error};
}

// What the edits of these tests change, in one text, so that "undo took it
// all back" is one comparison.
inline std::string xactState(const model::Design& d) {
  std::ostringstream s;
  s << "author=" << d.author << " part=" << d.properties.partNumber << " description=" << d.properties.description
    << " custom=" << d.properties.custom.size() << " marker=" << d.marker.value
    << " length=" << d.settings.units.length->symbol << " features=" << d.features.size()
    << " suppressed=";
  for (const auto& f : d.features) s << f.suppressed << f.skipped.size();
  s << " groups=" << d.groups.size() << " views=" << d.views.size() << " rigid=" << d.rigidGroups.size()
    << " patterns=" << d.componentPatterns.size() << " occurrences=" << d.occurrences.size();
  for (const auto& o : d.occurrences)
    for (double v : o.transform.m) s << " " << v;
  return s.str();
}

// One script and what it must leave: its output and the new undo entries,
// newest first. Every entry that a case adds is taken back by one undo.
struct XactCase {
  const char* name;
  std::string script;
  std::string output;
  std::vector<std::string> added;
};

// Runs the case on the design and checks its output and undo entries, that
// no transaction is left open and that one undo restores the state before.
inline void xactCheck(model::Design& design, const XactCase& c) {
  const auto before = xactState(design);
  const auto namesBefore = design.undoNames();
  const auto run = xactRun(design, c.script);
  EXPECT_TRUE(run.ok) << c.name << ": " << run.error;
  EXPECT_EQ(run.output, c.output) << c.name;
  EXPECT_FALSE(design.inTransaction()) << c.name;
  auto names = design.undoNames();
  ASSERT_GE(names.size(), c.added.size()) << c.name;
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.added.size()), c.added) << c.name;
  EXPECT_EQ(names.size(), namesBefore.size() + c.added.size()) << c.name;
  if (c.added.size() == 1) {
    EXPECT_TRUE(design.undo()) << c.name;
    EXPECT_EQ(xactState(design), before) << c.name;
    EXPECT_FALSE(design.needsRegen()) << c.name;
  } else if (c.added.empty()) {
    EXPECT_EQ(xactState(design), before) << c.name;
  }
}

}  // namespace torv::kest::script::testing
