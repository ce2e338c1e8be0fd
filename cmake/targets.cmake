# Helpers shared by the folders' CMakeLists: sources are gathered by folder,
# so adding a file never needs a build-script edit.

set(VELMORAN_WARNINGS -Wall -Wextra -Werror)

# velmoran_sources(<out-var> <dir> [EXCLUDE <regex>...]): every .cpp below <dir>.
function(velmoran_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(rx IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "${rx}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The gtest filter of every suite that a set of test files defines, as
# "Suite.*:*/Suite.*" per suite (the second form for parameterised suites).
function(velmoran_test_suites out)
  set(patterns)
  foreach(file IN LISTS ARGN)
    # A new suite in the file must reach the filter: editing it reconfigures.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(READ ${file} text)
    string(REGEX MATCHALL "TEST(_F|_P)?\\([ \n]*[A-Za-z0-9_]+" found "${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE "^TEST(_F|_P)?\\([ \n]*" "" suite "${match}")
      list(APPEND patterns "${suite}.*" "*/${suite}.*")
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES patterns)
  list(JOIN patterns ":" filter)
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# velmoran_test(<name> SOURCES <files...> LIBS <targets...> [ENV <k=v>...]
#               [LABELS <label>...] [THREADED <files...>])
# One GoogleTest program; every case becomes a CTest test. Its entry is the
# `velmoran_test_main` object library, which runs the tests in a home of their
# own; the folder that calls this defines it. The cases of the THREADED files
# (some of SOURCES, whose code runs on several threads) also carry the label
# `threads`, by which the thread-sanitizer run picks its tests.
function(velmoran_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS;THREADED" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELMORAN_WARNINGS})
  # GCC 12's optimiser raises two known false reports on code that tests build
  # a lot of: impossible overlapping copies inside libstdc++'s string appends
  # (GCC bug 105651) and "may be used uninitialized" on copies of variants
  # (GCC bug 105562). Only those two are off, only for test programs, and only
  # for that compiler; the client's own code keeps every warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock velmoran_test_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # gtest_discover_tests flattens its PROPERTIES into one list, so an
  # ENVIRONMENT of several variables would break apart into bogus property
  # names. Running the program (for discovery and for each test) through
  # `env` sets every variable intact.
  if(ARG_ENV)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "/usr/bin/env;${ARG_ENV}")
  endif()
  set(others_filter "*")
  if(ARG_THREADED)
    velmoran_test_suites(threaded_filter ${ARG_THREADED})
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      TEST_FILTER "${threaded_filter}"
      PROPERTIES LABELS "${ARG_LABELS};threads")
    set(others_filter "-${threaded_filter}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    TEST_FILTER "${others_filter}"
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
