# The contract suite and the Qt backend's own checks, on the Qt backend: once on Qt's
# offscreen platform (no X server) and once on a real X server with a window manager.
if(WIN32 OR NOT TARGET tk_qt)
  return()
endif()

file(GLOB PAKILO_QT_CONTRACT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/qt_*.cpp)
add_executable(contract_qt ${PAKILO_CONTRACT_SUITE} ${PAKILO_QT_CONTRACT_TESTS})
target_link_libraries(contract_qt PRIVATE tk_qt tk_x11 tk_core GTest::gtest GTest::gtest_main)
target_include_directories(contract_qt PRIVATE ${CMAKE_SOURCE_DIR})
pakilo_warnings(contract_qt)
gtest_discover_tests(contract_qt TEST_PREFIX "qt_offscreen." DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS contract ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)

add_test(NAME qt_x11.contract
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/xsession.sh run $<TARGET_FILE:contract_qt>)
set_tests_properties(qt_x11.contract PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
  SKIP_RETURN_CODE 77 LABELS "contract;e2e" TIMEOUT 300)
