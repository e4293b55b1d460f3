# End-to-end checks on a real X server: Xvfb with openbox, started by xsession.sh.
if(WIN32 OR NOT TARGET tk_x11)
  return()
endif()

set(PAKILO_XSESSION ${CMAKE_CURRENT_LIST_DIR}/xsession.sh)

add_executable(perch_target ${CMAKE_CURRENT_LIST_DIR}/perch_target.cpp)
target_link_libraries(perch_target PRIVATE PkgConfig::XCB)
pakilo_warnings(perch_target)

# The harness itself: a session comes up and goes away, and perch_target's frame stands where
# it was asked to, as xwininfo and _NET_FRAME_EXTENTS tell.
add_test(NAME e2e_perch_target_geometry
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_perch_target.sh
          $<TARGET_FILE:perch_target>)
set_tests_properties(e2e_perch_target_geometry PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e
  TIMEOUT 120)

# The real program as a user meets it, one script per behaviour; each gets the executables
# through the environment (see lib_e2e.sh) and leaves its screenshots in build/screens.
if(TARGET PAKILO AND TARGET qt_probe)
  function(pakilo_e2e_test name script)
    add_test(NAME ${name} COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/${script})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 120
      ENVIRONMENT "QT_QPA_PLATFORM=xcb;PAKILO=$<TARGET_FILE:PAKILO>;PERCH_TARGET=$<TARGET_FILE:perch_target>;QT_PROBE=$<TARGET_FILE:qt_probe>;E2E_SHOTS=${CMAKE_BINARY_DIR}/screens")
  endfunction()
  pakilo_e2e_test(e2e_mascot_position test_mascot_position.sh)
  pakilo_e2e_test(e2e_mascot_menu test_mascot_menu.sh)
  pakilo_e2e_test(e2e_settings_dialog test_settings_dialog.sh)
  pakilo_e2e_test(e2e_about_box test_about_box.sh)
  pakilo_e2e_test(e2e_progress_window test_progress_window.sh)
  pakilo_e2e_test(e2e_hostile_build test_hostile_build.sh)
  pakilo_e2e_test(e2e_screen_change test_screen_change.sh)
  pakilo_e2e_test(e2e_session_end test_session_end.sh)
  pakilo_e2e_test(e2e_tray_icon test_tray_icon.sh)
  pakilo_e2e_test(e2e_compositing test_compositing.sh)
  pakilo_e2e_test(e2e_workspaces_monitors test_workspaces_monitors.sh)
  # Two monitors of 1280 x 800 side by side on one wide screen.
  set_property(TEST e2e_workspaces_monitors APPEND PROPERTY ENVIRONMENT
    "XSESSION_GEOMETRY=2560x800x24")
  # Every window at the two dpis the dialogs are checked at; 120 dpi with the server's own
  # resolution only, no Xft.dpi.
  foreach(dpi 96 120)
    pakilo_e2e_test(e2e_dialog_windows_${dpi}dpi test_dialog_windows.sh)
    set_tests_properties(e2e_dialog_windows_${dpi}dpi PROPERTIES TIMEOUT 180)
    set_property(TEST e2e_dialog_windows_${dpi}dpi APPEND PROPERTY ENVIRONMENT "XSESSION_DPI=${dpi}")
  endforeach()
endif()

# A minute of the mascot at 50 ms a frame, its memory and X resources sampled: label e2e-long,
# and it runs only with PAKILO_E2E_LONG=1 in the environment.
if(TARGET PAKILO)
  add_test(NAME e2e_long_run COMMAND ${CMAKE_CURRENT_LIST_DIR}/test_long_run.sh)
  set_tests_properties(e2e_long_run PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e-long TIMEOUT 180
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;PAKILO=$<TARGET_FILE:PAKILO>;PERCH_TARGET=$<TARGET_FILE:perch_target>")
endif()
