# Regeneration of a timeline of box features: cold, replayed and after edits,
# and components regenerated on worker threads.
quorvane_bench(model_regeneration_bench SOURCES model_regeneration_bench.cpp LINKS torv_model)
# Physical properties and bills of materials of assemblies 1 to 3 levels deep.
quorvane_bench(model_properties_bench SOURCES model_properties_bench.cpp LINKS torv_model)
