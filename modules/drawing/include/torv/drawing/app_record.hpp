#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "torv/engine/xdata.hpp"

namespace torv::engine {
class Drawing;
class Entity;
}  // namespace torv::engine

// What a drawing knows about the model, kept as one record in the extended
// data of the entity that stands for each object, so that it travels with
// the entity through every file format.
namespace torv::kest::drawing::detail {

// Extended data of every record is stored under this application name.
inline constexpr const char* kAppName = "QUORVANE";

struct AppRecord {
  std::string kind;  // "view", "curve", "sheet" ...; compared byte for byte
  std::int32_t version = 1;
  std::map<std::string, std::variant<std::string, double>> fields;

  // Present only when the field exists and holds that alternative.
  [[nodiscard]] std::optional<double> number(const std::string& key) const;
  [[nodiscard]] std::optional<std::string> text(const std::string& key) const;
};

[[nodiscard]] std::vector<engine::XdataValue> encodeAppRecord(const AppRecord& record);
// Empty when the items are not a well-formed record; never a partial one.
[[nodiscard]] std::optional<AppRecord> decodeAppRecord(const std::vector<engine::XdataValue>& items);

// Empty when the entity carries no record or a malformed one.
[[nodiscard]] std::optional<AppRecord> appRecordOf(const engine::Entity& entity);
// Replaces the entity's record and registers the application name; other
// applications' data stays.
void writeAppRecord(engine::Drawing& drawing, engine::Entity& entity, const AppRecord& record);

}  // namespace torv::kest::drawing::detail
