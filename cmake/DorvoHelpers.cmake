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
# One test executable made of every .cpp in the tests/ folders below the given folders. Each test
# case becomes its own CTest test and runs with DORVO_HOME set to a fresh temporary folder
# (see testing/test_main.cpp). The resource folder is assembled before any test executable is built.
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
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
