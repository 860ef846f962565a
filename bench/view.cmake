# Scenes and pictures of one body placed at 1 to 1000 occurrences.
quorvane_bench(view_picture_bench SOURCES view_picture_bench.cpp LINKS torv_view)
