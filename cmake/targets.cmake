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

# What in a test's text shows that its code runs on several threads: a task
# pool, a thread or an async call of its own, a real TLS or HTTPS peer, or a
# wait for work in the background (which only other threads can do).
set(VELMORAN_THREADS_RX
  "TaskPool|std::j?thread|std::async|TlsTestServer|HttpsTestServer|GameServer|testing/wait\\.hpp|wait_until|step_until|wait_for_io_idle|wait_idle")

# velmoran_uses_threads(<out-var> <file>): whether the text of `file`, or of a
# header of the tests it includes ("..." found below tests/ or beside it),
# matches VELMORAN_THREADS_RX. Each file read makes editing it reconfigure,
# so a test that starts using threads gets its label.
function(velmoran_uses_threads out file)
  set(queue ${file})
  set(seen)
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${current})
    file(READ ${current} text)
    if(text MATCHES "${VELMORAN_THREADS_RX}")
      set(found TRUE)
      break()
    endif()
    get_filename_component(here ${current} DIRECTORY)
    string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" header "${include}")
      foreach(dir ${here} ${CMAKE_SOURCE_DIR}/tests)
        if(EXISTS ${dir}/${header} AND NOT IS_DIRECTORY ${dir}/${header})
          get_filename_component(path ${dir}/${header} ABSOLUTE)
          list(APPEND queue ${path})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# velmoran_test(<name> SOURCES <files...> LIBS <targets...> [ENV <k=v>...]
#               [LABELS <label>...] [FIND_THREADS])
# One GoogleTest program; every case becomes a CTest test. Its entry is the
# `velmoran_test_main` object library, which runs the tests in a home of their
# own; the folder that calls this defines it. With FIND_THREADS, the cases of
# the files whose code runs on several threads (velmoran_uses_threads) also
# carry the label `threads`, by which the thread-sanitizer run picks its tests.
function(velmoran_test name)
  cmake_parse_arguments(ARG "FIND_THREADS" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  set(threaded)
  if(ARG_FIND_THREADS)
    foreach(file IN LISTS ARG_SOURCES)
      velmoran_uses_threads(uses ${file})
      if(uses)
        list(APPEND threaded ${file})
      endif()
    endforeach()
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
  if(threaded)
    velmoran_test_suites(threaded_filter ${threaded})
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
