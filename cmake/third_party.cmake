# Where the third-party libraries are found: Debian's packages by default, each location a
# cache variable for machines laid out otherwise. Header-only libraries reach the cross build
# through folders of their own, never through /usr/include, whose other headers are the
# build machine's and would shadow MinGW's.
set(VAEL_STB_INCLUDE_DIR /usr/include/stb CACHE PATH
    "Folder with stb's single-file headers (stb_image_write.h, stb_perlin.h)")
set(VAEL_CLI11_INCLUDE_DIR /usr/include CACHE PATH "Folder that holds CLI11's CLI/ folder")
set(VAEL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest's sources, which the cross build compiles for itself")

foreach(header ${VAEL_STB_INCLUDE_DIR}/stb_image_write.h ${VAEL_STB_INCLUDE_DIR}/stb_perlin.h
               ${VAEL_CLI11_INCLUDE_DIR}/CLI/CLI.hpp)
  if(NOT EXISTS ${header})
    message(FATAL_ERROR "${header} is missing: run scripts/setup.sh, or set its folder's cache variable")
  endif()
endforeach()

# stb: image writing for the stand-in renderer's pictures, Perlin noise for its clouds.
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
