# Where the third-party libraries are found: Debian's packages by default, each location a
# cache variable for machines laid out otherwise. Header-only libraries reach the cross build
# through folders of their own, never through /usr/include, whose other headers are the
# build machine's and would shadow MinGW's. The core's come first: the DLL's own build needs
# them and nothing after.

# vael_require_files(FILE...): stops the configuration at the first file that is missing.
function(vael_require_files)
  foreach(required ${ARGN})
    if(NOT EXISTS ${required})
      message(FATAL_ERROR
        "${required} is missing: run scripts/setup.sh, or set its folder's cache variable")
    endif()
  endforeach()
endfunction()

# vael_linked_headers(NAME PARENT FOLDER): the target third_party_NAME, whose include folder
# holds only a link to PARENT/FOLDER, for a library included as <FOLDER/...> whose PARENT holds
# other headers too.
function(vael_linked_headers name parent folder)
  set(linked ${CMAKE_BINARY_DIR}/third_party/${name})
  file(MAKE_DIRECTORY ${linked})
  file(CREATE_LINK ${parent}/${folder} ${linked}/${folder} SYMBOLIC)
  add_library(third_party_${name} INTERFACE)
  target_include_directories(third_party_${name} SYSTEM INTERFACE ${linked})
endfunction()

# fast_float (decimal text to binary) and Dragonbox (binary to the shortest decimal), both
# header-only: the core's number text.
if(WIN32)
  set(VAEL_FAST_FLOAT_INCLUDE_DIR /usr/include CACHE PATH
      "Folder that holds fast_float's fast_float/ folder")
  set(VAEL_DRAGONBOX_INCLUDE_DIR /usr/include/dragonbox-1.1.3 CACHE PATH
      "Folder that holds Dragonbox's dragonbox/ folder")
  vael_require_files(${VAEL_FAST_FLOAT_INCLUDE_DIR}/fast_float/fast_float.h
                     ${VAEL_DRAGONBOX_INCLUDE_DIR}/dragonbox/dragonbox.h)
  vael_linked_headers(fast_float ${VAEL_FAST_FLOAT_INCLUDE_DIR} fast_float)
  add_library(FastFloat::fast_float ALIAS third_party_fast_float)
  add_library(third_party_dragonbox INTERFACE)
  target_include_directories(third_party_dragonbox SYSTEM INTERFACE ${VAEL_DRAGONBOX_INCLUDE_DIR})
  add_library(dragonbox::dragonbox ALIAS third_party_dragonbox)
else()
  find_package(FastFloat REQUIRED)
  find_package(dragonbox REQUIRED)
endif()
if(VAEL_DLL_ONLY)
  return()
endif()

if(WIN32)
  set(VAEL_STB_INCLUDE_DIR /usr/include/stb CACHE PATH
      "Folder with stb's single-file headers (stb_image_write.h, stb_perlin.h)")
  set(VAEL_CLI11_INCLUDE_DIR /usr/include CACHE PATH "Folder that holds CLI11's CLI/ folder")
  set(VAEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's sources, which the cross build compiles for itself")

  vael_require_files(${VAEL_STB_INCLUDE_DIR}/stb_image_write.h ${VAEL_STB_INCLUDE_DIR}/stb_perlin.h
                     ${VAEL_CLI11_INCLUDE_DIR}/CLI/CLI.hpp
                     ${VAEL_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)

  # stb: image files for the stand-in renderer and the tests, Perlin noise for its clouds.
  add_library(third_party_stb INTERFACE)
  target_include_directories(third_party_stb SYSTEM INTERFACE ${VAEL_STB_INCLUDE_DIR})
  add_library(stb::stb ALIAS third_party_stb)

  # CLI11, the stand-in renderer's command line.
  vael_linked_headers(cli11 ${VAEL_CLI11_INCLUDE_DIR} CLI)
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
