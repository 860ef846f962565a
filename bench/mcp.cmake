# The MCP tools on large designs: listing components, finding and measuring
# faces of bodies with thousands of faces.
quorvane_bench(mcp_tools_bench SOURCES mcp_tools_bench.cpp LINKS torv_mcp)
