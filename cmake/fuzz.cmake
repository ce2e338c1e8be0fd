# The fuzz build (the `fuzz` preset): clang's libFuzzer, with every library of
# the tree compiled for coverage feedback and under the address and
# undefined-behaviour sanitizers, so the fuzz targets in fuzz/ can link the
# client's own libraries rather than lists of their sources.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz targets need clang's libFuzzer: configure with the fuzz preset.")
endif()

# libstdc++ 12 offers std::expected only when the compiler reports C++20 concepts in full
# (conditionally trivial special members). Clang 16 implements them but still reports the
# older value, so the value is raised here; clang 14 lacks the feature and cannot build
# the tree.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
  message(FATAL_ERROR "The fuzz targets need clang 16 or newer (std::expected of libstdc++).")
endif()
add_compile_options(-U__cpp_concepts -D__cpp_concepts=202002L)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g -O1)
add_link_options(-fsanitize=address,undefined)
