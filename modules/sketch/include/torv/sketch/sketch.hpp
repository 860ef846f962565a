#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "torv/core/result.hpp"
#include "torv/math/bounds.hpp"
#include "torv/math/vector.hpp"
#include "torv/params/id_source.hpp"
#include "torv/sketch/constraint.hpp"
#include "torv/sketch/entity.hpp"

namespace torv::kest::sketch {

// The 2D content of a sketch feature: a plain value, copied whole. A design
// keeps it as a shared const value and edits a copy. The editing members keep
// these invariants: ids nonzero and unique over entities and constraints
// together, every geometry accepted by checkGeometry, every constraint by
// checkConstraint. Each edit succeeds whole or changes nothing.
//
// Entities and constraints are indexed by id, so that finding one and adding
// one cost the same in a sketch of any size. The editing members keep the
// index in step. The lists may also be changed directly (a solve writes the
// entities back whole); the index notices a change of either list's length or
// of the ids at its ends, and until the next edit rebuilds it, lookups scan.
// Whoever changes the lists directly keeps the ids in the middle as they were.
class Sketch {
 public:
  std::vector<EntityRecord> entities;  // in the order they were added
  std::vector<Constraint> constraints;  // in the order they were made
  // The design's id allocator while a design edits the sketch; not owned.
  params::IdSource* ids = nullptr;
  // The sketch's own id counter, used while `ids` is null.
  std::uint64_t nextId = 1;

  // Lookups by id; they never fail.
  [[nodiscard]] const EntityRecord* findEntity(std::uint64_t id) const noexcept;
  [[nodiscard]] const Constraint* findConstraint(std::uint64_t id) const noexcept;
  // The entity's points in their fixed order; empty for an unknown id.
  [[nodiscard]] std::vector<PointRef> pointsOf(std::uint64_t entity) const;
  [[nodiscard]] core::Result<math::Vector2> pointPosition(const PointRef& ref) const;
  // Constraints naming the entity in their points or entities, in stored order.
  [[nodiscard]] std::vector<const Constraint*> constraintsOn(std::uint64_t entity) const;

  // Whether the constraint is well formed here: references, shape and values.
  // Reads no positions.
  [[nodiscard]] core::Result<bool> checkConstraint(const Constraint& c) const;

  // Make: add operations draw fresh ids and refuse duplicates; insert
  // operations keep the id the thing arrives with (loading, copying).
  [[nodiscard]] core::Result<std::uint64_t> addEntity(Entity geometry, bool construction);
  [[nodiscard]] core::Result<bool> insertEntity(EntityRecord record);
  [[nodiscard]] core::Result<std::uint64_t> addConstraint(Constraint c);
  [[nodiscard]] core::Result<bool> insertConstraint(Constraint c);

  // Remove: an entity goes with every constraint that names it.
  [[nodiscard]] core::Result<bool> removeEntity(std::uint64_t id);
  [[nodiscard]] core::Result<bool> removeConstraint(std::uint64_t id);
  void removeConstraintsAt(const PointRef& ref);

  // Change geometry: setGeometry may change the kind and drops constraints
  // that no longer fit; reshapeEntity keeps the kind and every constraint.
  [[nodiscard]] core::Result<bool> setGeometry(std::uint64_t id, Entity geometry);
  [[nodiscard]] core::Result<bool> reshapeEntity(std::uint64_t id, Entity geometry);
  // False when no entity has the id.
  bool setConstruction(std::uint64_t id, bool construction) noexcept;
  bool setReference(std::uint64_t id, bool reference) noexcept;

  // Change dimensions. A dimension made driving again must hold a value the
  // check accepts.
  [[nodiscard]] core::Result<bool> setDriven(std::uint64_t id, bool driven);
  [[nodiscard]] core::Result<bool> setParameter(std::uint64_t id, std::uint64_t parameter);
  [[nodiscard]] core::Result<bool> setDimensionValue(std::uint64_t id, double value);

  // Gives an entity a new id everywhere; false, changing nothing, when `from`
  // is unknown, `to` is 0 or `to` is in use.
  bool renumberEntity(std::uint64_t from, std::uint64_t to);
  // Hands constraints on one point over to another; those refused or
  // duplicated after the move are erased.
  void movePointReferences(const PointRef& from, const PointRef& to);

  // Measures. length is 0 for a point or an unknown id; polyline runs from the
  // curve's start to its end with chords within `tolerance` (mm), empty for an
  // unknown id; bounds covers every entity, none when there are none.
  [[nodiscard]] double length(std::uint64_t id) const;
  [[nodiscard]] std::vector<math::Vector2> polyline(std::uint64_t id, double tolerance) const;
  [[nodiscard]] std::optional<math::Bounds2> bounds() const;

 private:
  // Positions in a list by id. A table indexed by id while the ids stay
  // within a few times the count, as ids counting up from a counter do, so
  // that new ids land next to the last ones in memory; a hash map otherwise.
  class IdPositions {
   public:
    [[nodiscard]] std::optional<std::size_t> find(std::uint64_t id) const noexcept;
    // A repeated id keeps its first position and is not counted again.
    void add(std::uint64_t id, std::size_t position);
    void clear() noexcept;
    [[nodiscard]] std::size_t size() const noexcept { return size_; }

   private:
    void spill();

    std::vector<std::size_t> table_;  // position + 1 by id; 0 for none
    std::unordered_map<std::uint64_t, std::size_t> hashed_;
    bool spilled_ = false;
    std::size_t size_ = 0;
  };

  // Constraint positions by the hash of the relation they state (kind,
  // entities and points, a pair in either order): open addressing with linear
  // probing, one flat table, at most half full.
  class RelationPositions {
   public:
    void add(std::uint64_t hash, std::size_t position);
    // Walks the positions stored under `hash`: start with cursor 0; returns
    // none when the walk is over.
    [[nodiscard]] std::optional<std::size_t> next(std::uint64_t hash, std::size_t& cursor) const noexcept;
    void clear() noexcept;

   private:
    struct Slot {
      std::uint64_t hash = 0;
      std::size_t position = 0;  // position + 1; 0 for an empty slot
    };
    [[nodiscard]] std::size_t home(std::uint64_t hash) const noexcept;
    void grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
  };

  struct Index {
    IdPositions entities;
    IdPositions constraints;
    RelationPositions relations;
  };

  [[nodiscard]] std::uint64_t newId();
  [[nodiscard]] bool idInUse(std::uint64_t id) const noexcept;
  void reserveId(std::uint64_t id);
  void rewriteSplineNodes(Constraint& c) const;
  [[nodiscard]] const Constraint* findDuplicate(const Constraint& c) const;
  [[nodiscard]] EntityRecord* findEntityToChange(std::uint64_t id) noexcept;
  [[nodiscard]] Constraint* findConstraintToChange(std::uint64_t id) noexcept;

  [[nodiscard]] bool indexMatchesLists() const noexcept;
  [[nodiscard]] std::optional<std::size_t> entityPosition(std::uint64_t id) const noexcept;
  [[nodiscard]] std::optional<std::size_t> constraintPosition(std::uint64_t id) const noexcept;
  // Rebuilds the index when the lists were changed directly.
  void refreshIndex();
  void rebuildIndex();
  void indexAppendedEntity();
  void indexAppendedConstraint();

  Index index_;
};

}  // namespace torv::kest::sketch
