# cb_add_test(<name> SOURCES <files...> LIBS <targets...> [QT] [BOTH_ENGINES] [LABELS <labels...>])
#
# Builds one test executable and registers it with CTest.
#   - Without QT the test is a GoogleTest program; its cases are discovered when the tests run.
#   - With QT it is a Qt Test program run on the offscreen platform.
#   - BOTH_ENGINES (GoogleTest programs over TempLibrary and cb_test_main) registers the cases a
#     second time with the suffix ".postgresql", the label "postgresql" and the argument
#     --crownbook-engine=postgresql, so that they run on the server CROWNBOOK_TEST_SERVER names
#     (skipped, and counted as such, when there is none).
# Tests that read ../shared/data carry the label "shared-data" and skip themselves when it is absent.
function(cb_add_test name)
  cmake_parse_arguments(T "QT;BOTH_ENGINES" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_compile_definitions(${name} PRIVATE CB_SHARED_DATA_DIR="${CB_SHARED_DATA_DIR}"
                                             CB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}")
  else()
    if(NOT "cb_test_main" IN_LIST T_LIBS)
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE GTest::gtest)
    # A case that GTEST_SKIP()s is reported by CTest as skipped, not as passed; so is every case
    # of a server run without a server, which the test main skips as a whole (testmain.cpp).
    set(skipped "\\[  SKIPPED \\]|Every test of this program skipped: ")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "${env}" LABELS "${T_LABELS}" SKIP_REGULAR_EXPRESSION "${skipped}")
    if(T_BOTH_ENGINES)
      # The engine travels as an argument (testmain.cpp): lists inside PROPERTIES do not reach
      # the tests whole. The cases carry one label, "postgresql", or their own when they have one.
      set(labels postgresql)
      if(T_LABELS)
        set(labels ${T_LABELS})
      endif()
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_SUFFIX .postgresql
                           EXTRA_ARGS --crownbook-engine=postgresql
                           PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" SKIP_REGULAR_EXPRESSION "${skipped}")
    endif()
  endif()
endfunction()

# cb_add_bench(<name> SOURCES <files...> LIBS <targets...>)
# A benchmark program that prints its own figures; built with the project, never run by CTest.
function(cb_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_compile_definitions(${name} PRIVATE CB_SHARED_DATA_DIR="${CB_SHARED_DATA_DIR}")
endfunction()
