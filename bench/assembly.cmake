# Solving a chain of revolute joints, placed outward and settled at once,
# and a second solve that finds nothing to move.
quorvane_bench(assembly_solve_bench SOURCES assembly_solve_bench.cpp LINKS torv_assembly)

# Interference of many boxes with few or many overlapping, and dragging the
# end of a long chain with and without a contact set.
quorvane_bench(assembly_tools_bench SOURCES assembly_tools_bench.cpp LINKS torv_assembly)
