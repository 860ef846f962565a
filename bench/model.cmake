# Regeneration of a timeline of box features: cold, replayed and after edits,
# and components regenerated on worker threads.
quorvane_bench(model_regeneration_bench SOURCES model_regeneration_bench.cpp LINKS torv_model)
