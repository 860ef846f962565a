/*
 * Checks the step that writes a System's variable values back into a Sketch. Each case damages one
 * entity's variables after the System is built, and applySolution must then refuse with the same
 * degenerate message that solutionFault reports for it. The second test checks that an accepted
 * result is written with its angles normalised, while an entity whose values did not change keeps
 * its drawn form. Each entity's variables are found through firstVariable.at with the entity id,
 * at offsets that depend on its kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "solve_steps.hpp"
#include "system_fixtures.hpp"

namespace torv::kest::sketch {
namespace {

using namespace fixture;
using fixture::kPi;

// One entity of each kind, in the order of the variable layout.
Sketch oneOfEachKind() {
  // The entity ids 1 to 8 used in the cases below follow this order.
  return sketchOf({Point{{1, 2}}, Line{{0, 0}, {4, 0}}, Circle{{0, 0}, 2}, Arc{{0, 0}, 1, 0, kPi},
                   Ellipse{{0, 0}, 3, 2, 0.5}, EllipticalArc{{0, 0}, 3, 2, 0.5, 0, 1},
                   Spline{{{0, 0}, {1, 1}}, true, {0, 1}}, Spline{{{0, 0}, {1, 1}}, false, {}}});
}

TEST(SolutionWrite, EachDegenerateResultHasItsMessage) {
  // Spoils variables of one entity (by its id) after the System is built.
  const struct {
    std::uint64_t entity;
    // Receives a pointer to the entity's first variable; the offsets follow that kind's layout,
    // e.g. an arc's start and end angles at 3 and 4.
    std::function<void(double*)> spoil;
    const char* says;
  } cases[] = {
      {1, [](double* m) { m[0] = NAN; }, "The constraints cannot all be met at once."},
      {2, [](double* m) { m[2] = m[0]; m[3] = m[1]; }, "The constraints would leave a line with no length."},
      {2, [](double* m) { m[3] = INFINITY; }, "The constraints would leave a line with no length."},
      {3, [](double* m) { m[2] = 1e-10; }, "The constraints would leave a circle with no radius."},
      {3, [](double* m) { m[2] = NAN; }, "The constraints would leave a circle with no radius."},
      {4, [](double* m) { m[2] = 0; }, "The constraints would leave an arc with no radius."},
      {4, [](double* m) { m[4] = m[3]; }, "The constraints would turn an arc inside out."},
      {4, [](double* m) { m[4] = m[3] + 2 * kPi + 1e-8; }, "The constraints would turn an arc inside out."},
      {5, [](double* m) { m[3] = -1; }, "The constraints would leave an ellipse with no size."},
      {6, [](double* m) { m[2] = 0; }, "The constraints would leave an elliptical arc with no size."},
      {6, [](double* m) { m[6] = m[5] - 1; }, "The constraints would turn an elliptical arc inside out."},
      {7, [](double* m) { m[2] = m[0]; m[3] = m[1]; }, "The constraints would put two of a spline's points in one place."},
      {8, [](double* m) { m[2] = m[0]; m[3] = m[1]; }, "The constraints would leave a spline with no length."},
  };
  const Sketch s = oneOfEachKind();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    System system(s, false);
    // The damage goes into the System's values after construction, so the sketch s stays intact
    // for the next case.
    c.spoil(system.values.data() + system.firstVariable.at(c.entity));
    Sketch target;
    EXPECT_EQ(applySolution(system, target), c.says);
    // solutionFault returns the same text as applySolution, with no target involved.
    EXPECT_EQ(solutionFault(system), c.says);
  }
}

TEST(SolutionWrite, OnlyChangedEntitiesAreWrittenInNormalForm) {
  const Sketch s = oneOfEachKind();
  System system(s, false);
  const std::int32_t arc = system.firstVariable.at(4);
  system.values[static_cast<std::size_t>(arc + 3)] = -0.5;
  // The start −0.5 must come back as 2π − 0.5, and a sweep just over 2π as exactly 2π.
  system.values[static_cast<std::size_t>(arc + 4)] = -0.5 + 2 * kPi + 5e-10;
  const std::int32_t ellipse = system.firstVariable.at(5);
  // A rotation of −π/2 comes back in the positive range as 1.5π.
  system.values[static_cast<std::size_t>(ellipse + 4)] = -kPi / 2;
  Sketch target;
  ASSERT_EQ(applySolution(system, target), "");
  const Arc& written = std::get<Arc>(target.entities[3].geometry);
  EXPECT_NEAR(written.start, 2 * kPi - 0.5, 1e-15);
  // Just past a whole turn is one whole turn, never a sliver.
  EXPECT_NEAR(written.end - written.start, 2 * kPi, 1e-15);
  EXPECT_NEAR(std::get<Ellipse>(target.entities[4].geometry).rotation, 1.5 * kPi, 1e-15);
  const Line& untouched = std::get<Line>(target.entities[1].geometry);
  // The line was not changed in the System, so its end is written exactly as drawn.
  EXPECT_EQ(untouched.end.x, 4);
  EXPECT_EQ(untouched.end.y, 0);
}

}  // namespace
}  // namespace torv::kest::sketch
