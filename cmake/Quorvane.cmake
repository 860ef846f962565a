# Shared settings and helpers of every Quorvane target. Settings travel on the
# interface target quorvane_options, never as global flags, so that a parent
# project that pulls Quorvane in with add_subdirectory() keeps its own.

add_library(quorvane_options INTERFACE)
target_compile_features(quorvane_options INTERFACE cxx_std_20)
# Plain structs with default members are filled by designated initialisers;
# naming every member would only repeat the defaults.
target_compile_options(quorvane_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers>)
if(QUORVANE_SANITIZE)
  target_compile_options(quorvane_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorvane_options INTERFACE -fsanitize=address,undefined)
endif()
# ThreadSanitizer cannot share a build with AddressSanitizer. The kernel's
# libraries are not instrumented: it sees their allocations, their frees and
# what their headers inline into ours, but not a race of two of their writes.
option(QUORVANE_TSAN "Build with ThreadSanitizer" OFF)
if(QUORVANE_TSAN)
  if(QUORVANE_SANITIZE)
    message(FATAL_ERROR "QUORVANE_TSAN and QUORVANE_SANITIZE cannot be on together")
  endif()
  target_compile_options(quorvane_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(quorvane_options INTERFACE -fsanitize=thread)
endif()

# The standard library headers most sources use; every module precompiles
# them with its own heavy outside headers.
set(QUORVANE_STD_PCH
  <algorithm> <array> <cmath> <cstdint> <functional> <limits> <map> <memory>
  <optional> <set> <string> <string_view> <utility> <variant> <vector>)

# Compiles the target's sources in batches (a unity build): the headers a batch
# shares are read once for it instead of once per file. Files keep their
# glob order, so neighbours by name, which mostly share their includes, go
# together.
function(quorvane_unity target)
  if(QUORVANE_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${QUORVANE_UNITY_BATCH})
  endif()
endfunction()

# The library's precompiled headers serve a program built on it (its tests, a
# benchmark); a header precompiled for position-independent code is only
# taken by code compiled the same way.
function(quorvane_reuse_pch target library)
  get_target_property(kind ${library} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_precompile_headers(${target} PRIVATE ${QUORVANE_STD_PCH})
  else()
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-fPIC>)
    target_precompile_headers(${target} REUSE_FROM ${library})
  endif()
endfunction()

# quorvane_module(<name> [PUBLIC_LINKS ...] [PRIVATE_LINKS ...] [PCH ...])
# Makes the static library torv_<name> from every src/*.cpp of the module, with
# its public headers under include/ and its heavy outside headers precompiled.
# A module that so far has only headers is an interface library.
function(quorvane_module name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS;PCH" ${ARGN})
  set(target torv_${name})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    add_library(${target} INTERFACE)
    add_library(torv::${name} ALIAS ${target})
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_link_libraries(${target} INTERFACE quorvane_options ${ARG_PUBLIC_LINKS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  add_library(torv::${name} ALIAS ${target})
  target_include_directories(${target}
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
    PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC quorvane_options ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(${target} PRIVATE ${QUORVANE_STD_PCH} ${ARG_PCH})
  quorvane_unity(${target})
endfunction()

# quorvane_module_tests(<name> [LINKS ...])
# One GoogleTest program per module, from every tests/*.cpp, registered with CTest as one test so that
# the suite's start-up cost is paid once per module. A module whose tests need
# set-up before they run (quieting the kernel) lists its own tests/main.cpp;
# the others get GoogleTest's main.
function(quorvane_module_tests name)
  if(NOT QUORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  set(target torv_${name}_tests)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE torv_${name} ${ARG_LINKS} GTest::gtest GTest::gmock)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp)
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  quorvane_reuse_pch(${target} torv_${name})
  # Test code is mostly assertions, whose -O3 code generation took most of its
  # compile time; -Og keeps __OPTIMIZE__ defined as the library's precompiled
  # headers expect. The libraries under test keep the build type's flags.
  target_compile_options(${target} PRIVATE $<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<CONFIG:Release,RelWithDebInfo>>:-Og>)
  quorvane_unity(${target})
  add_test(NAME ${name} COMMAND ${target})
  if(QUORVANE_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  endif()
endfunction()
