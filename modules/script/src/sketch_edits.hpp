#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

#include "edit_step.hpp"
#include "sketch_applied.hpp"
#include "torv/model/design.hpp"
#include "torv/script/script_error.hpp"
#include "torv/sketch/edit.hpp"
#include "wrappers.hpp"

// The Sketch members that change geometry already in a sketch or draw it as
// a hand would: drawing with snapping, inference, text, moves and copies,
// cuts and corners, projection and dragging, and patterns that stay ones.
// Every change is one edit step under its label.
namespace torv::kest::script {

// One edit step named `label` whose edit runs `operation` (Sketch& ->
// Result<bool>) on the sketch: for operations that make nothing. A refusal
// is raised as the design's edit composed it.
template <class Operation>
void reshaped(const PySketch& s, const std::string& label, Operation&& operation) {
  edited(s.ref, label, [&](model::Design& design) {
    return script::valueOf(design.editSketch(s.id, [&](sketch::Sketch& edit) { return operation(edit); }));
  });
}

// Drawing as by hand.
[[nodiscard]] pybind11::object drawLineMember(const PySketch& s, const pybind11::object& start,
                                              const pybind11::object& to, double reach,
                                              const pybind11::object& toward, bool suppress, bool construction);
[[nodiscard]] pybind11::object drawTangentArcMember(const PySketch& s, const pybind11::object& fromEnd,
                                                    const pybind11::object& to, double reach, bool suppress,
                                                    bool construction);
[[nodiscard]] pybind11::object drawPointMember(const PySketch& s, const pybind11::object& at, double reach,
                                               bool suppress, bool construction);
[[nodiscard]] pybind11::list drawPolygonMember(const PySketch& s, const pybind11::object& center,
                                               const pybind11::object& corner, std::int64_t sides, double reach,
                                               bool suppress, bool construction);
[[nodiscard]] pybind11::list drawSlotMember(const PySketch& s, const pybind11::object& first,
                                            const pybind11::object& second, double width, double reach,
                                            bool suppress, bool construction);
[[nodiscard]] pybind11::object drawSplineMember(const PySketch& s, const pybind11::object& points, double reach,
                                                bool suppress, bool construction);
[[nodiscard]] pybind11::list drawRectangleMember(const PySketch& s, const pybind11::object& corner,
                                                 const pybind11::object& opposite, double reach, bool suppress,
                                                 bool construction);
[[nodiscard]] pybind11::object drawCircleMember(const PySketch& s, const pybind11::object& center,
                                                const pybind11::object& through, double reach, bool suppress,
                                                bool construction);
[[nodiscard]] pybind11::object drawArcMember(const PySketch& s, const pybind11::object& start,
                                             const pybind11::object& end, const pybind11::object& through,
                                             double reach, bool suppress, bool construction);

// Inference without drawing, and constraints found in the geometry.
[[nodiscard]] pybind11::dict inferLineMember(const PySketch& s, const pybind11::object& start,
                                             const pybind11::object& to, double reach,
                                             const pybind11::object& toward, bool suppress);
[[nodiscard]] pybind11::list autoConstrainMember(const PySketch& s, const pybind11::object& tolerance);

// Text as outlines.
[[nodiscard]] pybind11::list addTextMember(const PySketch& s, const std::string& text, double height,
                                           const std::string& font, const pybind11::object& at, double angle,
                                           const pybind11::object& along, bool flipped, double spacing);

// Moving, turning and scaling in place.
void moveMember(const PySketch& s, const pybind11::object& entities, const pybind11::object& by);
void rotateMember(const PySketch& s, const pybind11::object& entities, const pybind11::object& about, double angle);
void scaleMember(const PySketch& s, const pybind11::object& entities, const pybind11::object& about, double factor);

// Plain copies: moved, mirrored, in rows or round a point.
[[nodiscard]] pybind11::list copyMember(const PySketch& s, const pybind11::object& entities,
                                        const pybind11::object& by);
[[nodiscard]] pybind11::list mirrorMember(const PySketch& s, const pybind11::object& entities,
                                          const pybind11::object& line);
[[nodiscard]] pybind11::list patternRectangularMember(const PySketch& s, const pybind11::object& entities,
                                                      const pybind11::object& step, std::int64_t count,
                                                      const pybind11::object& step2, std::int64_t count2);
[[nodiscard]] pybind11::list patternCircularMember(const PySketch& s, const pybind11::object& entities,
                                                   const pybind11::object& about, std::int64_t count,
                                                   const pybind11::object& angle);

// Cutting curves where they meet, rounding and cutting corners, offsets.
[[nodiscard]] pybind11::list splitMember(const PySketch& s, const pybind11::object& entity,
                                         const pybind11::object& at);
[[nodiscard]] pybind11::list trimMember(const PySketch& s, const pybind11::object& entity,
                                        const pybind11::object& pick);
void extendMember(const PySketch& s, const pybind11::object& end);
[[nodiscard]] PyEntity filletMember(const PySketch& s, const pybind11::object& first, const pybind11::object& second,
                                    double radius);
[[nodiscard]] PyEntity chamferMember(const PySketch& s, const pybind11::object& first,
                                     const pybind11::object& second, double distance);
[[nodiscard]] pybind11::list offsetMember(const PySketch& s, const pybind11::object& entities, double distance);
[[nodiscard]] PyConstraint offsetDistanceMember(const PySketch& s, const pybind11::object& curve,
                                                const pybind11::object& offset, const pybind11::object& value,
                                                const pybind11::object& driven);

// Reaching beyond plain drawing: reference geometry from bodies and other
// sketches, and geometry dragged while its constraints hold.
[[nodiscard]] pybind11::list projectMember(const PySketch& s, const pybind11::object& what);
[[nodiscard]] pybind11::list intersectMember(const PySketch& s, const PyBody& body);
[[nodiscard]] bool dragMember(const PySketch& s, const pybind11::object& what, const pybind11::object& to,
                              const pybind11::object& grab);

}  // namespace torv::kest::script
