# A script's member calls on designs of 10, 100 and 1,000 features: one that
# finds its feature again against one that resolves nothing.
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Embed)
find_package(pybind11 REQUIRED)
quorvane_bench(script_member_calls_bench SOURCES script_member_calls_bench.cpp LINKS torv_script pybind11::embed)
target_include_directories(script_member_calls_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/script/src)

# Sketch.add_line made one by one against inside one transaction.
quorvane_bench(script_sketch_lines_bench SOURCES script_sketch_lines_bench.cpp LINKS torv_script pybind11::embed)
target_include_directories(script_sketch_lines_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/script/src)

# Sketch.profiles on sketches of many rectangles, and the area of each profile.
quorvane_bench(script_sketch_profiles_bench SOURCES script_sketch_profiles_bench.cpp LINKS torv_script pybind11::embed)
target_include_directories(script_sketch_profiles_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/script/src)
