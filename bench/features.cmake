# Regeneration of a real timeline: a plate and N bosses, each a circle sketch
# whose radius follows a user parameter, joined by an extrude.
quorvane_bench(features_regeneration_bench SOURCES features_regeneration_bench.cpp LINKS torv_features)
# Patterns: instance growth (identical, adjust, whole bodies) with a cancel
# after 1 s and a no-op regeneration, and thread scaling over components
# that each hold a pattern.
quorvane_bench(features_pattern_bench SOURCES features_pattern_bench.cpp LINKS torv_features)
