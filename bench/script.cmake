# A script's member calls on designs of 10, 100 and 1,000 features: one that
# finds its feature again against one that resolves nothing.
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Embed)
find_package(pybind11 REQUIRED)
quorvane_bench(script_member_calls_bench SOURCES script_member_calls_bench.cpp LINKS torv_script pybind11::embed)
target_include_directories(script_member_calls_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/script/src)

# Sketch.add_line made one by one against inside one transaction.
quorvane_bench(script_sketch_lines_bench SOURCES script_sketch_lines_bench.cpp LINKS torv_script pybind11::embed)
target_include_directories(script_sketch_lines_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/script/src)

# Sketch.add_text of 25, 50 and 100 characters, then the sketch's profiles
# and one more line.
quorvane_bench(script_sketch_text_bench SOURCES script_sketch_text_bench.cpp LINKS torv_script pybind11::embed)
target_include_directories(script_sketch_text_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/script/src)

# Sketch.profiles on sketches of many rectangles, and the area of each profile.
quorvane_bench(script_sketch_profiles_bench SOURCES script_sketch_profiles_bench.cpp LINKS torv_script pybind11::embed)
target_include_directories(script_sketch_profiles_bench PRIVATE ${PROJECT_SOURCE_DIR}/modules/script/src)

# A script of 300 add_note calls on drawing files of 500 and 5,000 entities.
quorvane_bench(script_drawing_notes_bench SOURCES script_drawing_notes_bench.cpp
  LINKS torv_script torv_drawing pybind11::embed)
