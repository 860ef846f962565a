#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "mcp_fixtures.hpp"
#include "torv/geom/primitives.hpp"

// What the exchange, Python and picture tools' tests share: a design with a
// body, an STL cube written as text, and the server's answer to a call.
namespace torv::kest::headless::testing {

// A 10 mm box body named `name` in the root component.
inline void mcpThreeAddBox(model::Design& design, const std::string& name = "Block") {
  const auto shape = geom::makeBox(geom::Frame{}, 10, 10, 10);
  ASSERT_FALSE(core::isError(shape));
  (void)mcpOk(design.addBody(design.root, core::valueOf(shape), name));
}

// A closed cube of 12 facets; without its top it is an open mesh of 10.
inline void mcpThreeWriteCube(const std::string& path, bool closed = true) {
  const double v[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                          {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
  const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                            {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}, {4, 5, 6}, {4, 6, 7}};
  std::ofstream out(path);
  out << "solid cube\n";
  for (int f = 0; f < (closed ? 12 : 10); ++f) {
    out << " facet normal 0 0 0\n  outer loop\n";
    for (const int i : faces[f]) out << "   vertex " << v[i][0] << " " << v[i][1] << " " << v[i][2] << "\n";
    out << "  endloop\n endfacet\n";
  }
  out << "endsolid cube\n";
}

// The whole result of one tools/call through the server, as the client reads it.
inline nlohmann::ordered_json mcpThreeServerCall(McpServer& server, const std::string& name,
                                                 const nlohmann::ordered_json& args) {
  const nlohmann::ordered_json request{
      {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", name}, {"arguments", args}}}};
  return nlohmann::ordered_json::parse(server.handle(request.dump())).at("result");
}

}  // namespace torv::kest::headless::testing
