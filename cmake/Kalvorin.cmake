# Shared build settings for every Kalvorin target.

set(KALVORIN_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# kalvorin_library(<name> SOURCES ... [DEPENDS ...])
# A static library for one subsystem: public headers under include/, sources
# anywhere in the folder. Target name kalvorin_<name>, alias Kalvorin::<name>.
function(kalvorin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target kalvorin_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  add_library(Kalvorin::${name} ALIAS ${target})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${KALVORIN_WARNINGS})
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

# kalvorin_test(<name> SOURCES ... DEPENDS ... [TIMEOUT s] [SHARDS n])
# One GoogleTest executable run by ctest. The shared test main runs widget
# tests under the offscreen platform with settings in a temporary folder.
# SHARDS splits a long program into n ctest entries (<name>_1 ... <name>_n),
# each running every n-th test (GoogleTest's own sharding), so that the
# suite's long programs share the machine's cores instead of one of them
# running alone at the end.
function(kalvorin_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;SHARDS" "SOURCES;DEPENDS" ${ARGN})
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  # Test code is compiled without optimisation: the code under test keeps the
  # build's own, and the test programs build in about two thirds of the time.
  target_compile_options(${target} PRIVATE ${KALVORIN_WARNINGS} -O0)
  target_link_libraries(${target} PRIVATE kalvorin_testsupport ${ARG_DEPENDS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${KALVORIN_TEST_ENVIRONMENT}"
        FIXTURES_REQUIRED "${KALVORIN_TEST_FIXTURES}")
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(shard ${name}_${number})
    add_test(NAME ${shard} COMMAND ${target})
    set_tests_properties(${shard} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${KALVORIN_TEST_ENVIRONMENT};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
        FIXTURES_REQUIRED "${KALVORIN_TEST_FIXTURES}")
  endforeach()
endfunction()

# kalvorin_benchmark(<name> SOURCES ... DEPENDS ...)
function(kalvorin_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(target bench_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${KALVORIN_WARNINGS})
  target_link_libraries(${target} PRIVATE benchmark::benchmark ${ARG_DEPENDS})
endfunction()
