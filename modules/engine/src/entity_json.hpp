#pragma once

// Entity records of the native drawing file, chosen by their "type".

#include <memory>
#include <span>
#include <string_view>

#include "json_encodings.hpp"
#include "torv/engine/entity.hpp"

namespace torv::engine {

// One entity kind the record reader and writer know.
struct EntityRecordKind {
  std::string_view type;  // the record's "type"
  EntityType kind;
  std::unique_ptr<Entity> (*read)(const Json& record);
  void (*write)(const Entity& entity, Json& record);
};

// The kinds known so far; a kind not listed reads as no entity and writes as
// "Unknown".
[[nodiscard]] std::span<const EntityRecordKind> entityRecordKinds() noexcept;

// Null for a record whose "type" is missing or names no known kind; throws
// the JSON library's error for a record that is no object.
[[nodiscard]] std::unique_ptr<Entity> entityFromJson(const Json& record);
// A record of "type" "Unknown" for a kind without a record writer.
[[nodiscard]] Json entityToJson(const Entity& entity);

// The members every entity record shares: the common properties, the
// handle and the extended data. Doubles near their default are left out.
[[nodiscard]] Json entityPropertiesToJson(const Entity& entity);
// Sets the common properties from the members present, after the kind's
// own members were read. Kept out of the entity class: the JSON library
// stays out of the public headers.
void applyPropertiesJson(Entity& entity, const Json& record);

[[nodiscard]] Json xdataValueToJson(const XdataValue& value);
[[nodiscard]] XdataValue xdataValueFromJson(const Json& item);

}  // namespace torv::engine
