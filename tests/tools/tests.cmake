# pakilo-check run as a user runs it, on the fixtures of tests/data/check, and compared with
# what the mascot itself makes of the same pictures on the headless desktop.
if(TARGET pakilo-check)
  add_executable(tools_tests ${CMAKE_CURRENT_LIST_DIR}/test_pakilo_check.cpp)
  target_link_libraries(tools_tests PRIVATE pakilo_check_lib pakilo_app tk_headless tk_core GTest::gtest
    GTest::gtest_main)
  target_compile_definitions(tools_tests PRIVATE
    PAKILO_TEST_DATA="${CMAKE_CURRENT_LIST_DIR}/../data"
    PAKILO_CHECK_EXE="$<TARGET_FILE:pakilo-check>")
  add_dependencies(tools_tests pakilo-check)
  pakilo_warnings(tools_tests)
  gtest_discover_tests(tools_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS tools)
endif()
