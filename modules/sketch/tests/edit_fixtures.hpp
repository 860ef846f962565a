/*
 * Helpers for the edit tests: unwrapping Results while recording gtest failures, a full text dump
 * for comparing whole sketches, lookups that throw on missing ids, and a check that every
 * constraint's residual on the sketch is near zero.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "system.hpp"
#include "torv/core/result.hpp"
#include "torv/sketch/edit.hpp"
#include "torv/sketch/sketch.hpp"

// Helpers of the tests of the editing operations.
namespace torv::kest::sketch::edit_fixture {

template <class T>
T okValue(const core::Result<T>& r) {
  // The message is streamed only when there is an error to show.
  EXPECT_FALSE(core::isError(r)) << (core::isError(r) ? core::errorOf(r).message : "");
  // A default T on error lets the test carry on after the non-fatal failure.
  return core::isError(r) ? T{} : core::valueOf(r);
}

template <class T>
void expectEditRefused(const core::Result<T>& r, const std::string& says) {
  // ASSERT returns from this helper only; when the result holds a value, the code and message
  // checks are skipped.
  ASSERT_TRUE(core::isError(r)) << "expected: " << says;
  EXPECT_EQ(core::errorOf(r).code, core::code::refused);
  EXPECT_EQ(core::errorOf(r).message, says);
}

// Every number of a sketch written out in full, so that two sketches are the
// same exactly when their texts are.
inline std::string sketchText(const Sketch& s) {
  std::ostringstream out;
  // Seventeen significant digits print distinct doubles distinctly, so small geometry changes are
  // not rounded away.
  out.precision(17);
  auto numbers = [&](std::initializer_list<double> values) {
    for (double v : values) out << v << ' ';
  };
  for (const EntityRecord& e : s.entities) {
    // The variant index separates kinds whose numbers might coincide; both flags print as adjacent
    // 0/1 digits.
    out << "entity " << e.id << ' ' << e.geometry.index() << ' ' << e.construction << e.reference << ": ";
    std::visit(
        [&](const auto& g) {
          using G = std::decay_t<decltype(g)>;
          if constexpr (std::is_same_v<G, Point>) numbers({g.at.x, g.at.y});
          if constexpr (std::is_same_v<G, Line>) numbers({g.start.x, g.start.y, g.end.x, g.end.y});
          if constexpr (std::is_same_v<G, Circle>) numbers({g.center.x, g.center.y, g.radius});
          if constexpr (std::is_same_v<G, Arc>) numbers({g.center.x, g.center.y, g.radius, g.start, g.end});
          if constexpr (std::is_same_v<G, Ellipse>)
            numbers({g.center.x, g.center.y, g.radius_x, g.radius_y, g.rotation});
          if constexpr (std::is_same_v<G, EllipticalArc>)
            numbers({g.center.x, g.center.y, g.radius_x, g.radius_y, g.rotation, g.start, g.end});
          if constexpr (std::is_same_v<G, Spline>) {
            for (const math::Vector2& p : g.points) numbers({p.x, p.y});
            out << g.fit << ' ';
            for (double t : g.parameters) numbers({t});
          }
        },
        e.geometry);
    out << '\n';
  }
  for (const Constraint& c : s.constraints) {
    out << "constraint " << c.id << ' ' << static_cast<int>(c.kind) << ':';
    for (const PointRef& p : c.points) out << ' ' << p.entity << '/' << static_cast<int>(p.role) << '/' << p.index;
    out << " |";
    for (std::uint64_t e : c.entities) out << ' ' << e;
    out << " | " << c.value << ' ' << c.driven << ' ' << c.option << ' ' << c.parameter << '\n';
  }
  // The id source and the next id are part of the sketch's state, so they are compared too.
  out << (s.ids ? "source " : "own ") << s.nextId;
  return out.str();
}

inline std::vector<ConstraintKind> kindsOf(const Sketch& s, const std::vector<std::uint64_t>& constraints) {
  std::vector<ConstraintKind> kinds;
  // Kinds come back in the order of the ids, so comparing against a vector checks that order as
  // well.
  for (std::uint64_t id : constraints) kinds.push_back(s.findConstraint(id)->kind);
  return kinds;
}

// The entity's geometry, which must be of kind G.
template <class G>
const G& geometryOf(const Sketch& s, std::uint64_t id) {
  const EntityRecord* e = s.findEntity(id);
  // Throwing stops the test with the id instead of letting std::get fail on a missing record.
  if (!e) throw std::runtime_error("no entity " + std::to_string(id));
  return std::get<G>(e->geometry);
}

inline void expectPointNear(math::Vector2 got, math::Vector2 want, const char* what, double tol = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

inline const Constraint& storedConstraint(const Sketch& s, std::uint64_t id) {
  const Constraint* c = s.findConstraint(id);
  if (!c) throw std::runtime_error("no constraint " + std::to_string(id));
  return *c;
}

// Every constraint of the sketch holds on its geometry as it stands, so the
// solver would have nothing to move.
inline void expectConstraintsMet(const Sketch& s, double tol = 1e-9) {
  System system(s, true);
  std::vector<numeric::Dual> residuals;
  std::vector<std::uint64_t> owners;
  // owners is filled alongside residuals; each entry is used as an index into s.constraints for
  // the message.
  system.residualsOf(residuals, &owners);
  for (std::size_t i = 0; i < residuals.size(); ++i)
    EXPECT_NEAR(residuals[i].value, 0, tol) << constraintKey(s.constraints[owners[i]].kind) << " at "
                                            << owners[i];
}

}  // namespace torv::kest::sketch::edit_fixture
