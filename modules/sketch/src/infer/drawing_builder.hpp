#pragma once

#include "edit/edit_builder.hpp"
#include "torv/sketch/snap.hpp"

namespace torv::kest::sketch {

// A staged edit of drawing by hand: ties to what the geometry landed on are
// added only where they take freedom away, and a refusal of the sketch drops
// the tie, never the drawing.
class DrawingBuilder : public EditBuilder {
 public:
  using EditBuilder::EditBuilder;

  // Added unless the sketch refuses it (a duplicate, say).
  void addConstraint(Constraint c) { tryConstrain(std::move(c)); }
  // One tie per landing hint of the snap, each only where it adds something.
  void land(const PointRef& point, const Snap& snap);
};

}  // namespace torv::kest::sketch
