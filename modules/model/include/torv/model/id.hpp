#pragma once

#include <compare>
#include <cstdint>
#include <functional>

#include "torv/params/id_source.hpp"

namespace torv::kest::model {

// An id of a design typed by what it names, so that a body id cannot be
// passed where a component id is asked. 0 names nothing.
template <class Tag>
struct Id {
  std::uint64_t value = 0;

  constexpr Id() = default;
  constexpr explicit Id(std::uint64_t v) : value(v) {}
  [[nodiscard]] constexpr explicit operator bool() const { return value != 0; }
  friend constexpr auto operator<=>(const Id&, const Id&) = default;
};

struct ComponentTag {};
struct OccurrenceTag {};
struct BodyTag {};
struct FeatureTag {};

using ComponentId = Id<ComponentTag>;
using OccurrenceId = Id<OccurrenceTag>;
using BodyId = Id<BodyTag>;
using FeatureId = Id<FeatureTag>;

// What an id of a design names. The values are stored and shown.
enum class ObjectKind : std::int32_t {
  none = 0,
  component = 1,
  occurrence = 2,
  body = 3,
  originPlane = 4,
  originAxis = 5,
  originPoint = 6,
  parameter = 7,
  feature = 8,
  sketchEntity = 9,
  sketchConstraint = 10,
  planeFeature = 11,
  axisFeature = 12,
  pointFeature = 13,
  assemblyRelation = 14,
};

// The one counter of a design: every id of every kind comes from it, and no
// id is handed out twice, not even after an undo.
class IdAllocator final : public params::IdSource {
 public:
  // The next id to hand out; 1 in a new counter.
  std::uint64_t value = 1;

  // Returns the current value and moves past it.
  std::uint64_t nextId() override { return value++; }
  // Makes sure `id` and everything below it is never handed out.
  void reservePast(std::uint64_t id) override {
    if (id >= value) value = id + 1;
  }
};

}  // namespace torv::kest::model

template <class Tag>
struct std::hash<torv::kest::model::Id<Tag>> {
  std::size_t operator()(torv::kest::model::Id<Tag> id) const noexcept { return std::hash<std::uint64_t>{}(id.value); }
};
