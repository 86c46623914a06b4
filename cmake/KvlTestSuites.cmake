# kvl_test_suites(<target> LABEL <label> [WORKING_DIRECTORY <dir>] [PROPERTIES <name> <value>...]
#                  [ENVIRONMENT <name=value>...])
#
# Registers one ctest entry per GoogleTest suite of <target> instead of one per case: a suite's
# cases run in one process (--gtest_filter=<Suite>.*), so each case does not pay a program start
# under the sanitizers, while `ctest -R <Suite>` still picks a suite by its name.
#
# The suites are read from `<target> --gtest_list_tests` when ctest starts (and again only once
# the program is newer than the list), so a suite added to a source file needs no CMake change.
# A typed or parameterised suite is one entry per line of the listing (Prefix/Suite, Suite/0).
# A suite name that an earlier program already registered gets "@<target>" appended.
# A program that is not built, or whose listing fails, shows as one failing entry.
set(KVL_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KvlTestSuitesAdd.cmake)

function(kvl_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;WORKING_DIRECTORY" "PROPERTIES;ENVIRONMENT")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  # Each property as a bracket argument, so values with spaces or '=' pass unchanged.
  set(props "")
  foreach(p IN LISTS arg_PROPERTIES)
    string(APPEND props " [==[${p}]==]")
  endforeach()
  set(envs "")
  foreach(e IN LISTS arg_ENVIRONMENT)
    string(APPEND envs " [==[${e}]==]")
  endforeach()
  string(CONCAT content
    "set(KVL_SUITE_TARGET [==[${target}]==])\n"
    "set(KVL_SUITE_EXE [==[$<TARGET_FILE:${target}>]==])\n"
    "set(KVL_SUITE_LIST [==[${base}.txt]==])\n"
    "set(KVL_SUITE_WORKDIR [==[${arg_WORKING_DIRECTORY}]==])\n"
    "set(KVL_SUITE_LABEL [==[${arg_LABEL}]==])\n"
    "set(KVL_SUITE_PROPS${props})\n"
    "set(KVL_SUITE_ENV${envs})\n"
    "include([==[${KVL_TEST_SUITES_SCRIPT}]==])\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
