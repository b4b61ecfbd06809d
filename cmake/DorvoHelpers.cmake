# The application's resource folder as the build assembles it (resources/CMakeLists.txt): the data files
# kept in resources/ and the images its generator draws. ns::Bundle falls back to it, so programs run from
# the build tree and every test find their resources.
set(DORVO_BUILD_RESOURCES_DIR "${CMAKE_BINARY_DIR}/generated/resources")

# dorvo_library(<target> DIRS <dir>... [DEPS <target>...] [PUBLIC_INCLUDES <dir>...])
#
# A static library made of every .cpp below the given folders, except the files in tests/ folders.
# Globbing keeps parallel work from fighting over one list of sources; CONFIGURE_DEPENDS picks up
# new files on the next build.
function(dorvo_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PUBLIC_INCLUDES;PRIVATE_DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(FILTER sources EXCLUDE REGEX "/tools/")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    target_include_directories(${target} PUBLIC ${ARG_PUBLIC_INCLUDES})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    target_include_directories(${target} INTERFACE ${ARG_PUBLIC_INCLUDES})
  endif()
endfunction()

# dorvo_tests(<executable> DIRS <dir>... DEPS <target>...)
#
# One test executable made of every .cpp in the tests/ folders below the given folders; every case
# runs with DORVO_HOME set to a fresh temporary folder (see testing/test_main.cpp). The resource folder
# is assembled before any test executable is built.
#
# Starting a sanitized executable costs far more than most cases take to run, so by default CTest
# runs each executable as a few GoogleTest shards (one process each, enough of them to keep every
# core busy); a failing shard's output names the failing case. -DDORVO_TEST_PER_CASE=ON gives every
# case its own CTest test instead, for local debugging.
function(dorvo_tests target)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(FILTER found INCLUDE REGEX "/tests/")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} dorvo_test_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE DORVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                DORVO_BUILD_RESOURCES_DIR="${DORVO_BUILD_RESOURCES_DIR}")
  add_dependencies(${target} dorvo_resources)
  dorvo_test_code(${target})
  if(DORVO_TEST_PER_CASE)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  else()
    list(LENGTH sources source_count)
    _dorvo_add_test_shards(${target} ${source_count})
  endif()
endfunction()

# The test framework and the standard headers most tests include are parsed once, into one
# precompiled header that dorvo_test_main builds and every test executable reuses. GCC takes a
# precompiled header only where the code model and optimisation level match: Qt makes some test
# executables -fPIC, so all of them are (the static dorvo_test_main is anyway). Where the header
# cannot be reused GCC warns and parses the headers as usual.
set(DORVO_TEST_PCH_HEADERS
  <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdlib> <filesystem> <functional> <memory> <random>
  <string> <vector>)

# dorvo_test_code(<target> [PCH_OWNER]): the compile settings all test code shares; the owner
# builds the precompiled header the others reuse.
function(dorvo_test_code target)
  cmake_parse_arguments(ARG "PCH_OWNER" "" "" ${ARGN})
  if(NOT DORVO_TEST_PCH)
    return()
  endif()
  if(ARG_PCH_OWNER)
    target_precompile_headers(${target} PRIVATE ${DORVO_TEST_PCH_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM dorvo_test_main)
  endif()
  # -fpch-preprocess lets ccache hash a precompiled header's preprocessed form on a direct miss.
  target_compile_options(${target} PRIVATE -fPIC -fpch-preprocess)
endfunction()

# <target>.<i>of<n> runs the i-th of n GoogleTest shards; the number of shards grows with the number
# of test files, so a big executable spreads over the cores while a small one stays one process.
function(_dorvo_add_test_shards target source_count)
  math(EXPR shards "(${source_count} + ${DORVO_TEST_FILES_PER_SHARD} - 1) / ${DORVO_TEST_FILES_PER_SHARD}")
  if(shards GREATER ${DORVO_TEST_MAX_SHARDS})
    set(shards ${DORVO_TEST_MAX_SHARDS})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name "${target}.${number}of${shards}")
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
