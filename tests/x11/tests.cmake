# Tests of the X11 desktop layer: the title decoding needs no server; the desktop tests run on
# a fresh Xvfb + openbox session from tests/e2e/xsession.sh and are skipped without one.
if(WIN32 OR NOT TARGET tk_x11)
  return()
endif()

add_executable(x11_text_tests ${CMAKE_CURRENT_LIST_DIR}/x11_text_test.cpp)
target_link_libraries(x11_text_tests PRIVATE tk_x11 GTest::gtest GTest::gtest_main)
pakilo_warnings(x11_text_tests)
gtest_discover_tests(x11_text_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS x11)

add_executable(x11_desktop_tests
  ${CMAKE_CURRENT_LIST_DIR}/x11_desktop_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_desktop_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_stacking_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/perch_process.cpp)
target_link_libraries(x11_desktop_tests PRIVATE tk_x11 GTest::gtest GTest::gtest_main)
target_compile_definitions(x11_desktop_tests PRIVATE PERCH_TARGET="$<TARGET_FILE:perch_target>")
add_dependencies(x11_desktop_tests perch_target)
pakilo_warnings(x11_desktop_tests)
# One session for the whole executable: each test makes and ends its own windows.
add_test(NAME x11_desktop
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/../e2e/xsession.sh run $<TARGET_FILE:x11_desktop_tests>)
set_tests_properties(x11_desktop PROPERTIES SKIP_RETURN_CODE 77 LABELS "x11;e2e" TIMEOUT 300)
