# Object records with extended data and texts through the framing codecs.
quorvane_bench(dwg_record_bench SOURCES dwg_record_bench.cpp LINKS torv_dwg)
# The R2004-family container (decompression, stored sections) and the bit
# reader's field primitives; the container is built with the tests' writer.
quorvane_bench(dwg_container_bench SOURCES dwg_container_bench.cpp LINKS torv_dwg)
target_include_directories(dwg_container_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/dwg/tests)
# Whole drawings of simple entities through the reading entry, built with the
# tests' drawing writer.
quorvane_bench(dwg_read_bench SOURCES dwg_read_bench.cpp LINKS torv_dwg)
target_include_directories(dwg_read_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/dwg/tests)
