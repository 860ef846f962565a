# Regeneration of a real timeline: a plate and N bosses, each a circle sketch
# whose radius follows a user parameter, joined by an extrude.
quorvane_bench(features_regeneration_bench SOURCES features_regeneration_bench.cpp LINKS torv_features)
