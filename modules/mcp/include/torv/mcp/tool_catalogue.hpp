#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// The tools the server offers, as tools/list answers them: name, description
// and the JSON Schema of the arguments. Arguments are not checked against the
// schemas; each tool reads its own.
namespace torv::kest::headless {

// Built anew on every call, in the catalogue's fixed order.
[[nodiscard]] nlohmann::ordered_json toolCatalogue();
void addTool(nlohmann::ordered_json& tools, const std::string& name, const std::string& description,
             nlohmann::ordered_json inputSchema);
// Leaves out "required" when `required` is empty.
[[nodiscard]] nlohmann::ordered_json objectSchema(nlohmann::ordered_json properties,
                                                  const std::vector<std::string>& required);

}  // namespace torv::kest::headless
