quorvane_bench(sketch_settle_bench SOURCES sketch_settle_bench.cpp LINKS torv_sketch)
quorvane_bench(sketch_profiles_bench SOURCES sketch_profiles_bench.cpp LINKS torv_sketch)
# Settles whole sketches through the solver's own System, which is private to the module.
quorvane_bench(sketch_system_bench SOURCES sketch_system_bench.cpp LINKS torv_sketch)
target_include_directories(sketch_system_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/sketch/src)
# Full solves and freedom analyses through the public operations.
quorvane_bench(sketch_solve_bench SOURCES sketch_solve_bench.cpp LINKS torv_sketch)
# Building sketches through the public edits.
quorvane_bench(sketch_build_bench SOURCES sketch_build_bench.cpp LINKS torv_sketch)
# Automatic constraints on a sketch of loose lines: every pair compared.
quorvane_bench(sketch_auto_constrain_bench SOURCES sketch_auto_constrain_bench.cpp LINKS torv_sketch)
