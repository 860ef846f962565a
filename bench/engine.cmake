# Builds drawings of bench-only entities, then walks them and looks them up.
quorvane_bench(engine_drawing_bench SOURCES engine_drawing_bench.cpp LINKS torv_engine)
