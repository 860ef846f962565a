#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "torv/params/quantity.hpp"
#include "torv/params/units.hpp"
// Ids from kFirstTemporaryId up are regeneration's own; one read from a file
// would be renumbered or dropped when results are merged.
#include "torv/model/regeneration.hpp"

// The readers of every JSON document inside a design file. Each checks the
// kind of one value and returns it, or throws Bad with a message that starts
// with the caller's place ("the manifest", "component \"Base\"") and ends
// with a fixed refusal. Members are found by a linear search in file order,
// their names compared exactly. The operation that reads a whole document
// catches Bad at its edge.
namespace torv::kest::model {

using Json = nlohmann::ordered_json;

// A refusal of a design file's content; carries only its message.
struct Bad : std::runtime_error {
  explicit Bad(const std::string& message) : std::runtime_error(message) {}
  explicit Bad(const char* message) : std::runtime_error(message) {}
};

// The place of member `name` of the object at `place`: place + ": \"name\"".
[[nodiscard]] std::string memberPlace(std::string_view place, std::string_view name);
// The member, or null when `object` is not an object or has no such member.
[[nodiscard]] const Json* findMember(const Json& object, std::string_view name);

[[nodiscard]] const Json& memberOf(const Json& object, std::string_view name, std::string_view place);
// 0 included.
[[nodiscard]] std::uint64_t idOf(const Json& value, std::string_view place);
// 0 refused.
[[nodiscard]] std::uint64_t idMember(const Json& object, std::string_view name, std::string_view place);
[[nodiscard]] const Json& listMember(const Json& object, std::string_view name, std::string_view place);
[[nodiscard]] const std::string& textMember(const Json& object, std::string_view name, std::string_view place);
[[nodiscard]] bool flagMember(const Json& object, std::string_view name, std::string_view place);
// Finite and within +-1e300.
[[nodiscard]] double numberOf(const Json& value, std::string_view place);
// The text member names a unit of the table whose dimension is `dimension`;
// the member name is the dimension's word in the message.
[[nodiscard]] const params::Unit* unitMember(const Json& object, std::string_view name, params::Dimension dimension,
                                             std::string_view place);
// 0 when absent; else a JSON integer from -100 to 100.
[[nodiscard]] std::int8_t dimensionPower(const Json& object, std::string_view name);
// A list of lists of texts; empty lists, outer or inner, are taken. The
// member's name is not in the refusal.
[[nodiscard]] std::vector<std::vector<std::string>> tagListsMember(const Json& object, std::string_view name,
                                                                   std::string_view place);
// A list of texts.
[[nodiscard]] std::vector<std::string> textListMember(const Json& object, std::string_view name,
                                                      std::string_view place);
// The compact text of a record kept to be written back as it was read;
// place + " is nested too deeply" beyond 64 levels.
[[nodiscard]] std::string keptText(const Json& value, std::string_view place);

}  // namespace torv::kest::model
