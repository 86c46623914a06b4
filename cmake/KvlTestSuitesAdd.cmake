# Run by ctest (through the TEST_INCLUDE_FILES that kvl_test_suites registers): lists the suites
# of one test program and adds a ctest entry for each. The caller sets KVL_SUITE_TARGET,
# KVL_SUITE_EXE, KVL_SUITE_LIST, KVL_SUITE_WORKDIR, KVL_SUITE_LABEL, KVL_SUITE_PROPS and
# KVL_SUITE_ENV (the entries' environment, a list of NAME=VALUE).
if(NOT EXISTS "${KVL_SUITE_EXE}")
  add_test(${KVL_SUITE_TARGET}_NOT_BUILT ${KVL_SUITE_TARGET}_NOT_BUILT)
  return()
endif()

if(NOT EXISTS "${KVL_SUITE_LIST}" OR NOT "${KVL_SUITE_LIST}" IS_NEWER_THAN "${KVL_SUITE_EXE}"
   OR NOT "${KVL_SUITE_LIST}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND "${KVL_SUITE_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${KVL_SUITE_WORKDIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    file(REMOVE "${KVL_SUITE_LIST}")
    message(WARNING "${KVL_SUITE_TARGET} --gtest_list_tests failed (${rc}): ${listing_err}")
    add_test(${KVL_SUITE_TARGET}_NOT_LISTED "${KVL_SUITE_EXE}" --gtest_list_tests)
    set_tests_properties(${KVL_SUITE_TARGET}_NOT_LISTED PROPERTIES LABELS "${KVL_SUITE_LABEL}")
    return()
  endif()
  # Suite lines start in the first column and end in '.', perhaps followed by a comment
  # ("Suite/0.  # TypeParam = int"); case lines are indented.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  file(WRITE "${KVL_SUITE_LIST}" "${suites}")
endif()

file(READ "${KVL_SUITE_LIST}" suites)
foreach(suite IN LISTS suites)
  set(name "${suite}")
  list(FIND KVL_SUITE_NAMES "${name}" seen)
  if(NOT seen EQUAL -1)
    set(name "${suite}@${KVL_SUITE_TARGET}")
  endif()
  list(APPEND KVL_SUITE_NAMES "${name}")
  add_test("${name}" "${KVL_SUITE_EXE}" "--gtest_filter=${suite}.*")
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${KVL_SUITE_WORKDIR}"
                       LABELS "${KVL_SUITE_LABEL}" ${KVL_SUITE_PROPS})
  if(KVL_SUITE_ENV)
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${KVL_SUITE_ENV}")
  endif()
endforeach()
