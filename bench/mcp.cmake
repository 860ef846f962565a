# render_image through the server, answer line included, at growing sizes.
quorvane_bench(mcp_picture_bench SOURCES mcp_picture_bench.cpp LINKS torv_mcp)
