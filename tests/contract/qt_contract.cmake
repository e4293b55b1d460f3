# The contract suite and the Qt backend's own checks, on the Qt backend: once on Qt's
# offscreen platform (no X server) and once on a real X server with a window manager.
if(WIN32 OR NOT TARGET tk_qt)
  return()
endif()

file(GLOB PAKILO_QT_CONTRACT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/qt_*.cpp)
list(REMOVE_ITEM PAKILO_QT_CONTRACT_TESTS ${CMAKE_CURRENT_LIST_DIR}/qt_probe_main.cpp)
add_executable(contract_qt ${PAKILO_CONTRACT_SUITE} ${PAKILO_QT_CONTRACT_TESTS})
target_link_libraries(contract_qt PRIVATE tk_qt tk_x11 tk_core GTest::gtest GTest::gtest_main)
target_include_directories(contract_qt PRIVATE ${PROJECT_SOURCE_DIR})
pakilo_warnings(contract_qt)
gtest_discover_tests(contract_qt TEST_PREFIX "qt_offscreen." DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS contract ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)

add_test(NAME qt_x11.contract
  COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xsession.sh run $<TARGET_FILE:contract_qt>)
set_tests_properties(qt_x11.contract PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
  SKIP_RETURN_CODE 77 LABELS "contract;e2e" TIMEOUT 300)

# What the end-to-end scripts ask the X server and the region scanner.
add_executable(qt_probe ${CMAKE_CURRENT_LIST_DIR}/qt_probe_main.cpp)
target_link_libraries(qt_probe PRIVATE pakilo_region tk_core PkgConfig::XCB)
target_include_directories(qt_probe PRIVATE ${PROJECT_SOURCE_DIR})
pakilo_warnings(qt_probe)

# The real program on Xvfb with openbox.
add_test(NAME e2e_qt_mascot_perches
  COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xsession.sh run
          ${PROJECT_SOURCE_DIR}/tests/e2e/test_mascot_perches.sh $<TARGET_FILE:PAKILO>
          $<TARGET_FILE:perch_target> $<TARGET_FILE:qt_probe> ${CMAKE_BINARY_DIR}/e2e-shots)
set_tests_properties(e2e_qt_mascot_perches PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb"
  SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120)

# Every caption of the program's dialogs fits its control, in the fonts the program sets up,
# on X at 96 and at 120 dpi.
add_executable(fit_captions_qt ${CMAKE_CURRENT_LIST_DIR}/fit_captions_qt.cpp)
target_link_libraries(fit_captions_qt PRIVATE pakilo_app tk_qt tk_x11 tk_core GTest::gtest)
target_include_directories(fit_captions_qt PRIVATE ${PROJECT_SOURCE_DIR})
pakilo_warnings(fit_captions_qt)
# Named as the program, in a folder of its own: the settings dialog shows its advanced frame
# only to an executable named PAKILO, and the folder holds the INI and picture it starts with.
set_target_properties(fit_captions_qt PROPERTIES OUTPUT_NAME PAKILO
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fit_qt)
foreach(dpi 96 120)
  add_test(NAME qt_x11.fit_captions_${dpi}dpi
    COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xsession.sh run $<TARGET_FILE:fit_captions_qt>)
  set_tests_properties(qt_x11.fit_captions_${dpi}dpi PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;XSESSION_DPI=${dpi}" SKIP_RETURN_CODE 77
    LABELS "contract;e2e" TIMEOUT 120 RESOURCE_LOCK fit_captions_qt)
endforeach()
