# The tree's formatting is part of the build: every C++ file of the project
# must be as clang-format (the tree's .clang-format) writes it, or the build
# fails naming the files. The check reruns only when a source file changed.
find_program(CLANG_FORMAT NAMES clang-format-14 clang-format REQUIRED)
file(GLOB_RECURSE FORMATTED_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/engine/*.cpp ${CMAKE_SOURCE_DIR}/engine/*.hpp
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.hpp
  ${CMAKE_SOURCE_DIR}/libs/*.cpp ${CMAKE_SOURCE_DIR}/libs/*.hpp
  ${CMAKE_SOURCE_DIR}/tools/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.hpp
  ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.hpp
  ${CMAKE_SOURCE_DIR}/bench/*.cpp ${CMAKE_SOURCE_DIR}/bench/*.hpp
  ${CMAKE_SOURCE_DIR}/fuzz/*.cpp ${CMAKE_SOURCE_DIR}/fuzz/*.hpp)
# The list goes to clang-format as a response file, so a failing check prints
# the files at fault rather than every file of the tree.
set(FORMAT_LIST ${CMAKE_BINARY_DIR}/format_check.files)
list(JOIN FORMATTED_SOURCES "\n" FORMAT_LIST_TEXT)
file(CONFIGURE OUTPUT ${FORMAT_LIST} CONTENT "${FORMAT_LIST_TEXT}\n")
set(FORMAT_STAMP ${CMAKE_BINARY_DIR}/format_check.stamp)
add_custom_command(OUTPUT ${FORMAT_STAMP}
  COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror @${FORMAT_LIST}
  COMMAND ${CMAKE_COMMAND} -E touch ${FORMAT_STAMP}
  DEPENDS ${FORMATTED_SOURCES} ${CMAKE_SOURCE_DIR}/.clang-format
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Checking the formatting of the C++ sources"
  VERBATIM)
add_custom_target(format_check ALL DEPENDS ${FORMAT_STAMP})
