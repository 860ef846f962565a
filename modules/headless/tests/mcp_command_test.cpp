/*
 * Checks that mcp reads JSON-RPC requests from standard input and answers each on a line of its
 * own, and that it refuses any extra word.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace torv::kest::headless {
namespace {

using testing::Ran;
using testing::runCli;

TEST(McpCommand, AnswersEachRequestLineOnALineOfItsOwn) {
  const Ran r = runCli({"mcp"},
                       "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"ping\"}\r\n"
                       "\n"
                       "\r\n"
                       "{\"method\":\"notifications/initialized\"}\n"
                       "[1]\n"
                       "{\"id\":\"a\",\"method\":\"ping\"}");
  EXPECT_EQ(r.code, 0);
  // Of the four lines between the two pings, exactly one gets a reply, a parse error with a null
  // id. The last line is answered even though it has no newline.
  EXPECT_EQ(r.out,
            "{\"jsonrpc\":\"2.0\",\"id\":0,\"result\":{}}\n"
            "{\"jsonrpc\":\"2.0\",\"id\":null,\"error\":{\"code\":-32700,\"message\":\"Parse error\"}}\n"
            "{\"jsonrpc\":\"2.0\",\"id\":\"a\",\"result\":{}}\n");
  EXPECT_EQ(r.err, "");
}

TEST(McpCommand, RefusesWords) {
  const Ran r = runCli({"mcp", "x"}, "{\"id\":1,\"method\":\"ping\"}\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Usage: quorvane-cli mcp\n");
}

}  // namespace
}  // namespace torv::kest::headless
