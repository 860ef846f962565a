#include "entity_json.hpp"

#include <string>

namespace torv::engine {

std::span<const EntityRecordKind> entityRecordKinds() noexcept {
  // Each kind's record reader and writer joins this list.
  return {};
}

std::unique_ptr<Entity> entityFromJson(const Json& record) {
  const std::string type = memberOr<std::string>(record, "type", "");
  for (const EntityRecordKind& kind : entityRecordKinds())
    if (kind.type == type) return kind.read(record);
  return nullptr;
}

Json entityToJson(const Entity& entity) {
  Json record = Json::object();
  for (const EntityRecordKind& kind : entityRecordKinds()) {
    if (kind.kind != entity.type()) continue;
    record["type"] = kind.type;
    kind.write(entity, record);
    return record;
  }
  record["type"] = "Unknown";
  return record;
}

}  // namespace torv::engine
