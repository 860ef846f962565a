# render_image through the server, answer line included, at growing sizes.
quorvane_bench(mcp_picture_bench SOURCES mcp_picture_bench.cpp LINKS torv_mcp)
# The MCP tools on large designs: listing components, finding and measuring
# faces of bodies with thousands of faces.
quorvane_bench(mcp_tools_bench SOURCES mcp_tools_bench.cpp LINKS torv_mcp)
