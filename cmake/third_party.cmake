# Where the third-party libraries are found: Debian's packages by default, each location a
# cache variable for machines laid out otherwise. Header-only libraries reach the cross build
# through folders of their own, never through /usr/include, whose other headers are the
# build machine's and would shadow MinGW's.
if(WIN32)
  set(VAEL_STB_INCLUDE_DIR /usr/include/stb CACHE PATH
      "Folder with stb's single-file headers (stb_image_write.h, stb_perlin.h)")
  set(VAEL_CLI11_INCLUDE_DIR /usr/include CACHE PATH "Folder that holds CLI11's CLI/ folder")
  set(VAEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's sources, which the cross build compiles for itself")

  foreach(required ${VAEL_STB_INCLUDE_DIR}/stb_image_write.h ${VAEL_STB_INCLUDE_DIR}/stb_perlin.h
                   ${VAEL_CLI11_INCLUDE_DIR}/CLI/CLI.hpp ${VAEL_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
    if(NOT EXISTS ${required})
      message(FATAL_ERROR
        "${required} is missing: run scripts/setup.sh, or set its folder's cache variable")
    endif()
  endforeach()

  # stb: image files for the stand-in renderer and the tests, Perlin noise for its clouds.
  add_library(third_party_stb INTERFACE)
  target_include_directories(third_party_stb SYSTEM INTERFACE ${VAEL_STB_INCLUDE_DIR})
  add_library(stb::stb ALIAS third_party_stb)

  # CLI11 is included as <CLI/CLI.hpp>: a folder holding only a link to CLI/ stands in for
  # its parent, so that nothing else from that parent reaches the compiler.
  set(cli11_folder ${CMAKE_BINARY_DIR}/third_party/cli11)
  file(MAKE_DIRECTORY ${cli11_folder})
  file(CREATE_LINK ${VAEL_CLI11_INCLUDE_DIR}/CLI ${cli11_folder}/CLI SYMBOLIC)
  add_library(third_party_cli11 INTERFACE)
  target_include_directories(third_party_cli11 SYSTEM INTERFACE ${cli11_folder})
  add_library(CLI11::CLI11 ALIAS third_party_cli11)

  # GoogleTest, compiled by the cross compiler like the tests themselves.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${VAEL_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
  # Google Benchmark is optional: without it the native build has no benchmarks.
  find_package(benchmark QUIET)

  # MPFR over GMP, the exact arithmetic that the rounding tests and a fuzz target compare with.
  find_path(VAEL_MPFR_INCLUDE_DIR mpfr.h REQUIRED)
  find_library(VAEL_MPFR_LIBRARY mpfr REQUIRED)
  find_library(VAEL_GMP_LIBRARY gmp REQUIRED)
  add_library(third_party_mpfr INTERFACE)
  target_include_directories(third_party_mpfr SYSTEM INTERFACE ${VAEL_MPFR_INCLUDE_DIR})
  target_link_libraries(third_party_mpfr INTERFACE ${VAEL_MPFR_LIBRARY} ${VAEL_GMP_LIBRARY})
  add_library(MPFR::MPFR ALIAS third_party_mpfr)
endif()
