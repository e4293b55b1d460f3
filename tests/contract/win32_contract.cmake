# The contract suite and the Win32 backend's own checks, on the Win32 backend under Wine.
# Wine's windows are X windows, so the tests run inside an Xvfb session with openbox.
if(NOT WIN32)
  return()
endif()

file(GLOB PAKILO_WIN32_CONTRACT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/win32_*.cpp)
add_executable(win32_contract_tests ${PAKILO_CONTRACT_SUITE} ${PAKILO_WIN32_CONTRACT_TESTS})
target_link_libraries(win32_contract_tests PRIVATE tk_win32 tk_core GTest::gtest
  GTest::gtest_main)
target_include_directories(win32_contract_tests PRIVATE ${PROJECT_SOURCE_DIR})
pakilo_warnings(win32_contract_tests)
# The Wine prefix comes from tests/wine/tests.cmake, which adds it as a dependency.
add_test(NAME win32.contract
  COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xsession.sh run
          ${PROJECT_SOURCE_DIR}/tests/wine/wine_run.sh ${CMAKE_BINARY_DIR}/wineprefix
          $<TARGET_FILE:win32_contract_tests>)
set_tests_properties(win32.contract PROPERTIES SKIP_RETURN_CODE 77 LABELS "contract;e2e"
  TIMEOUT 300)

# Every caption of the program's dialogs fits its control, in the fonts the program and the
# prefix set up, under Wine at 96 and at 120 dpi. Named as the program, in a folder of its
# own: the settings dialog shows its advanced frame only to an executable named PAKILO.
add_executable(fit_captions_win32 ${CMAKE_CURRENT_LIST_DIR}/fit_captions_win32.cpp)
target_link_libraries(fit_captions_win32 PRIVATE pakilo_app tk_win32 tk_core GTest::gtest)
target_include_directories(fit_captions_win32 PRIVATE ${PROJECT_SOURCE_DIR})
pakilo_warnings(fit_captions_win32)
set_target_properties(fit_captions_win32 PROPERTIES OUTPUT_NAME PAKILO
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fit_win32)
foreach(dpi 96 120)
  add_test(NAME win32.fit_captions_${dpi}dpi
    COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/xsession.sh run
            ${PROJECT_SOURCE_DIR}/tests/wine/at_dpi.sh ${CMAKE_BINARY_DIR}/wineprefix ${dpi}
            $<TARGET_FILE:fit_captions_win32>)
  set_tests_properties(win32.fit_captions_${dpi}dpi PROPERTIES SKIP_RETURN_CODE 77
    LABELS "contract;e2e" TIMEOUT 180 RESOURCE_LOCK wineprefix)
endforeach()
