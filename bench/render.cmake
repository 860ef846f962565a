# Shaded pictures of a torus in 64 pieces: first and second renders, one
# thread and all, and one picture of 8192 x 8192.
quorvane_bench(render_raster_bench SOURCES render_raster_bench.cpp LINKS torv_render)
# Display lists of drawings of 10k, 100k and 1M mixed curves with 1% block
# references: full rebuilds on 1 and 8 threads, then zooms in ten steps.
quorvane_bench(render_display_list_bench SOURCES render_display_list_bench.cpp LINKS torv_render)
