# Mesh export with many placements of few bodies, and STL reading and import
# of large closed meshes.
quorvane_bench(interop_mesh_bench SOURCES interop_mesh_bench.cpp LINKS torv_interop)
