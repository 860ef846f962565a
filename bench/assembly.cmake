# Solving a chain of revolute joints, placed outward and settled at once,
# and a second solve that finds nothing to move.
quorvane_bench(assembly_solve_bench SOURCES assembly_solve_bench.cpp LINKS torv_assembly)
