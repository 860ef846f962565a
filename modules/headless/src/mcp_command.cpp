/*
 * Runs an McpServer over the script host, one request per input line until input ends, and writes
 * each non-empty answer as its own flushed line.
 */
#include "torv/headless/mcp_command.hpp"

#include <istream>
#include <ostream>
#include <string>

#include "command_checks.hpp"
#include "torv/mcp/mcp_server.hpp"

namespace torv::kest::headless {

int mcpCommand(const Options& options, std::istream& in, std::ostream& out) {
  checkMcpWords(options);
  McpServer server(&scriptHost());
  std::string line;
  while (std::getline(in, line)) {
    // A CRLF line loses its carriage return, so it reads the same as an LF line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string answer = server.handle(line);
    // A request that produces no answer writes nothing, not even a blank line.
    if (answer.empty()) continue;
    out << answer << "\n";
    out.flush();
  }
  return 0;
}

}  // namespace torv::kest::headless
