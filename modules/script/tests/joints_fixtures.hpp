#pragma once

#include <string>

#include "xact_fixtures.hpp"

namespace torv::kest::script::testing {

// "Base" (a 20 mm cube) and "Arm" (a 10 mm cube) each placed once at the
// top, Arm 50 mm along X; the scripts find them as o1 and o2 and the root
// component as c. The history starts empty.
struct ScriptJointsAssembly : ReadersOneDesign {
  model::OccurrenceId base, arm;
  model::ComponentId baseComponent, armComponent;

  explicit ScriptJointsAssembly(const char* unit = "mm") : ReadersOneDesign(unit) {
    base = readersOneOk(design.addComponent(design.root, "Base", math::Matrix4::identity()));
    arm = readersOneOk(design.addComponent(design.root, "Arm", math::Matrix4::translation({50, 0, 0})));
    baseComponent = design.findOccurrence(base)->component;
    armComponent = design.findOccurrence(arm)->component;
    (void)readersOneOk(design.addBody(baseComponent, readersOneOk(geom::makeBox(geom::Frame{}, 20, 20, 20)), "Block"));
    (void)readersOneOk(design.addBody(armComponent, readersOneOk(geom::makeBox(geom::Frame{}, 10, 10, 10)), "Bar"));
    design.clearHistory();
  }

  // Runs the script after the lines that name c, o1 and o2.
  XactRun run(const std::string& script) {
    return xactRun(design, "c = d.root\no1, o2 = c.occurrences\n" + script);
  }
  // As run, with j a revolute joint "Hinge" from o1's origin to o2's.
  XactRun runWithHinge(const std::string& script) {
    return run("j = c.add_joint(o1.origin_at('origin'), o2.origin_at('origin'), type='revolute', name='Hinge')\n" +
               script);
  }
  // The expression text of a parameter, "" for none.
  [[nodiscard]] std::string parameterText(std::uint64_t id) const {
    const auto* p = design.parameters.findById(id);
    return p ? p->expression.text() : std::string();
  }
};

// The script line, then what it raised (the message of the module's Error,
// or the type name of any other exception) printed on a line of its own.
inline std::string scriptJointsRaised(const std::string& call) {
  return "try:\n    " + call + "\n    print('no error')\nexcept q.Error as e:\n    print(e)\n"
         "except Exception as e:\n    print(type(e).__name__)\n";
}

}  // namespace torv::kest::script::testing
