# STEP reading in this process (a file just written here) against reading
# through the reader program (any other file).
quorvane_bench(geom_exchange_read_bench SOURCES geom_exchange_read_bench.cpp LINKS torv_geom)
# The ACIS parsers, the SAT-to-SAB converter and the transform rewriter.
quorvane_bench(acis_parse_bench SOURCES acis_parse_bench.cpp LINKS torv_geom)
# Wireframes of ACIS models read straight from their records.
quorvane_bench(acis_wireframe_bench SOURCES acis_wireframe_bench.cpp LINKS torv_geom)
# Bodies through the ACIS writer, the SAB converter and the reader again.
quorvane_bench(acis_roundtrip_bench SOURCES acis_roundtrip_bench.cpp LINKS torv_geom)
