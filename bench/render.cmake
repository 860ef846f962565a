# Shaded pictures of a torus in 64 pieces: first and second renders, one
# thread and all, and one picture of 8192 x 8192.
quorvane_bench(render_raster_bench SOURCES render_raster_bench.cpp LINKS torv_render)
