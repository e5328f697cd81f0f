# Run by CTest as it reads the tests (see test_suites.cmake): one test per suite of a test
# program, or one per case for the suites that ask for it, as the program itself lists them
# under the emulator; listed again only when the program or the files that say how are newer
# than the list.
if(NOT EXISTS "${executable}")
  get_filename_component(program "${executable}" NAME_WE)
  add_test(${program}_NOT_BUILT ${program}_NOT_BUILT)
  return()
endif()

# One test: the cases that filter selects, with a display when its suite shows windows.
function(add_gtest_run name filter suite)
  string(APPEND tests "add_test([==[${name}]==] [==[${emulator}]==] [==[${executable}]==] "
                      "[==[--gtest_filter=${filter}]==])\n")
  if(NOT window_suites STREQUAL "" AND suite MATCHES "${window_suites}")
    string(APPEND tests "set_tests_properties([==[${name}]==] PROPERTIES "
                        "RESOURCE_GROUPS displays:1)\n")
  endif()
  set(tests "${tests}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${suites_file}" OR "${executable}" IS_NEWER_THAN "${suites_file}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${suites_file}"
   OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${suites_file}")
  execute_process(COMMAND ${emulator} "${executable}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${executable} --gtest_list_tests failed (${result}):\n${listing}${errors}")
  endif()
  # A suite's line starts in the first column ("Prefix/Suite."), its cases' lines are indented
  # ("  Case/Parameter  # GetParam() = ..."). CMake's lists break at ';' and brackets, which
  # no suite name holds, nor may a case name in a suite that has a test per case.
  string(REGEX REPLACE "[][;]" "" listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(tests "")
  set(suite "")
  set(per_case FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ .#]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      set(per_case FALSE)
      if(NOT case_suites STREQUAL "" AND suite MATCHES "${case_suites}")
        set(per_case TRUE)
      else()
        add_gtest_run("${suite}" "${suite}.*" "${suite}")
      endif()
    elseif(per_case AND line MATCHES "^  ([^ ]+)")
      add_gtest_run("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" "${suite}")
    endif()
  endforeach()
  file(WRITE "${suites_file}" "${tests}")
endif()
include("${suites_file}")
