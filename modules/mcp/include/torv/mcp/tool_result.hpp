#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "torv/math/vector.hpp"

namespace torv::kest::model {
class Design;
}

// What every tool shares: the error it throws for the client to read, the
// shape of its answer, and the readers of its arguments. Lengths and points
// cross the wire in the design's length unit and are millimetres inside.
namespace torv::kest::headless {

// The message is the whole text the client is shown.
struct ToolError : std::runtime_error {
  explicit ToolError(const std::string& message) : std::runtime_error(message) {}
  explicit ToolError(const char* message) : std::runtime_error(message) {}
};

// {"content": [one text item]}, plus "isError": true when `isError`.
[[nodiscard]] nlohmann::ordered_json toolResult(const std::string& text, bool isError);
[[nodiscard]] nlohmann::ordered_json textContent(const std::string& text);
// The symbols of the design's length, angle, mass and time units.
[[nodiscard]] nlohmann::ordered_json unitsJson(const model::Design& design);
// Millimetres of one design length unit (1 when the design names none).
[[nodiscard]] double lengthFactor(const model::Design& design);
// [x, y, z] in the design's length unit.
[[nodiscard]] nlohmann::ordered_json pointJson(const model::Design& design, const math::Vector3& point);

// Argument readers: `args` is the call's arguments object. Each throws
// ToolError naming the argument when its value is of the wrong kind.
[[nodiscard]] std::string textArgument(const nlohmann::ordered_json& args, std::string_view name,
                                       const std::string& fallback);
[[nodiscard]] std::optional<bool> boolArgument(const nlohmann::ordered_json& args, std::string_view name);
// In millimetres; the client gives the design's length unit.
[[nodiscard]] std::optional<double> lengthArgument(const nlohmann::ordered_json& args, std::string_view name,
                                                   const model::Design& design);
// Integers outside 32 bits are refused, never wrapped.
[[nodiscard]] std::int32_t wholeNumberArgument(const nlohmann::ordered_json& args, std::string_view name,
                                               std::int32_t fallback);
// In millimetres; the client gives the design's length unit.
[[nodiscard]] std::optional<math::Vector3> vectorArgument(const nlohmann::ordered_json& args, std::string_view name,
                                                          const model::Design& design);

// The words of a run_command line: blanks separate, double quotes group and
// are dropped. Throws ToolError when a quotation mark is left open.
[[nodiscard]] std::vector<std::string> splitCommandLine(std::string_view line);

}  // namespace torv::kest::headless
