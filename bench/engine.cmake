# Builds drawings of bench-only entities, then walks them and looks them up.
quorvane_bench(engine_drawing_bench SOURCES engine_drawing_bench.cpp LINKS torv_engine)
# Lays out multi-line texts with the fallback measure and builds the glyphs of
# a large synthetic SHX font from one and eight threads.
quorvane_bench(engine_text_bench SOURCES engine_text_bench.cpp LINKS torv_engine Threads::Threads)
# Writes DXF texts of 10 MB and 100 MB in memory, pair by pair, and reads
# them through the stream entry; reports MB/s and the peak resident set.
quorvane_bench(dxf_read_bench SOURCES dxf_read_bench.cpp LINKS torv_engine)
target_include_directories(dxf_read_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/engine/tests)
# Saves and loads large drawing files with blocks, and evaluates dynamic
# block references with arrays.
quorvane_bench(engine_blocks_bench SOURCES engine_blocks_bench.cpp LINKS torv_engine)
# Saves DXF files of 25k, 50k and 100k mixed entities to tmpfs: MB/s, peak
# resident set, and the same bytes from a second write.
quorvane_bench(dxf_write_bench SOURCES dxf_write_bench.cpp LINKS torv_engine)
