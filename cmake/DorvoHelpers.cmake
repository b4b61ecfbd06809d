# The application's resource folder as the build assembles it (resources/CMakeLists.txt): the data files
# kept in resources/ and the images its generator draws. ns::Bundle falls back to it, so programs run from
# the build tree and every test find their resources.
set(DORVO_BUILD_RESOURCES_DIR "${CMAKE_BINARY_DIR}/generated/resources")

# Unity builds: most of a small file's compile time goes to parsing the headers it includes, so each
# library compiles its sources in batches, DORVO_UNITY_BATCH_SIZE files to one translation unit.
# Files of one batch share a translation unit, so two of them cannot both define one name in an
# anonymous namespace (or as static): rename the helper to say what it does, or, where a file must
# stand alone, mark it
#   set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# in the library's CMakeLists.txt; NO_UNITY on dorvo_library/dorvo_tests keeps a whole target out.
# -DDORVO_UNITY_BUILD=OFF compiles every file alone (say, to find where a clash comes from).
option(DORVO_UNITY_BUILD "Compile the libraries' sources in batches (unity builds)" ON)
option(DORVO_UNITY_TESTS "Compile the test executables' sources in batches too" ON)
set(DORVO_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per translation unit of a unity build")

function(_dorvo_unity target)
  if(DORVO_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DORVO_UNITY_BATCH_SIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # A batch's files count as headers of its translation unit: GCC would warn wherever a class
      # keeps a member of a type from its own file's anonymous namespace.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# The standard headers nearly every file reaches through our own headers are parsed once, into one
# precompiled header that dorvo_library_pch builds and every library reuses (GCC only: it takes
# the header wherever the flags match, and all library code is compiled alike).
option(DORVO_LIBRARY_PCH "Precompile the standard headers for the libraries" ON)
set(DORVO_LIBRARY_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdlib> <cstring> <filesystem> <functional>
  <future> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view> <thread>
  <unordered_map> <utility> <variant> <vector>)
if(DORVO_LIBRARY_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_library(dorvo_library_pch STATIC "${CMAKE_CURRENT_LIST_DIR}/library_pch.cpp")
  target_precompile_headers(dorvo_library_pch PRIVATE ${DORVO_LIBRARY_PCH_HEADERS})
  target_compile_options(dorvo_library_pch PRIVATE -fpch-preprocess)
endif()

function(_dorvo_library_pch target)
  if(TARGET dorvo_library_pch)
    target_precompile_headers(${target} REUSE_FROM dorvo_library_pch)
    # -fpch-preprocess lets ccache hash a precompiled header's preprocessed form on a direct miss.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# dorvo_library(<target> DIRS <dir>... [DEPS <target>...] [PUBLIC_INCLUDES <dir>...] [NO_UNITY])
#
# A static library made of every .cpp below the given folders, except the files in tests/ folders.
# Globbing keeps parallel work from fighting over one list of sources; CONFIGURE_DEPENDS picks up
# new files on the next build.
function(dorvo_library target)
  cmake_parse_arguments(ARG "NO_UNITY" "" "DIRS;DEPS;PUBLIC_INCLUDES;PRIVATE_DEPS" ${ARGN})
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
    if(NOT ARG_NO_UNITY)
      _dorvo_unity(${target})
    endif()
    _dorvo_library_pch(${target})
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
  cmake_parse_arguments(ARG "NO_UNITY" "" "DIRS;DEPS" ${ARGN})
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
  if(DORVO_UNITY_TESTS AND NOT ARG_NO_UNITY)
    _dorvo_unity(${target})
  endif()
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
set(DORVO_TEST_PCH_HEADERS <gtest/gtest.h> <random> ${DORVO_LIBRARY_PCH_HEADERS})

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
