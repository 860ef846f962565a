# Object records with extended data and texts through the framing codecs.
quorvane_bench(dwg_record_bench SOURCES dwg_record_bench.cpp LINKS torv_dwg)
