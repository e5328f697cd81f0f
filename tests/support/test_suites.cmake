# How a GoogleTest program becomes CTest tests. Natively each case is a test of its own, so that
# CTest spreads the slow ones over the cores. Under Wine each test suite is one test, one
# process for all its cases: a Wine process takes a tenth of a second or more to start, and
# most cases run in far less.
include(GoogleTest)

# vael_use_gtest_header(TARGET): GoogleTest's header, parsed once a build instead of once a
# file, about a second of compiler time each. Its owner defines no macros of its own, since
# GCC takes a precompiled header only where every macro defined for it is defined too.
function(vael_use_gtest_header target)
  if(NOT TARGET gtest_header)
    add_library(gtest_header OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_header.cpp)
    target_link_libraries(gtest_header PRIVATE GTest::gtest)
    target_precompile_headers(gtest_header PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM gtest_header)
endfunction()

# vael_add_gtests(TARGET [WINDOWS REGEX] [EACH_CASE REGEX]): the suites whose names match
# WINDOWS show windows, and each of their tests gets an X display of its own from CTest while it
# runs (scripts/wine-session.sh makes the displays, scripts/wine-run.sh moves a test onto the
# one it was given). Under Wine the suites that match EACH_CASE, whose cases take seconds each,
# are a test per case, so that CTest can run them side by side.
function(vael_add_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WINDOWS;EACH_CASE" "")
  vael_use_gtest_header(${target})
  if(NOT WIN32)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    return()
  endif()
  # CTest reads this file when it starts, and it lists the suites from the program itself.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT "\
set(executable [==[$<TARGET_FILE:${target}>]==])
set(emulator [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
set(window_suites [==[${arg_WINDOWS}]==])
set(case_suites [==[${arg_EACH_CASE}]==])
set(suites_file [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/add_test_suites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
