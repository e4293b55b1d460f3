# The program on headless Wayland compositors, each with Xwayland (see lib_wayland.sh), labels
# wayland and e2e (they start a desktop and look at it). An entry with WAYLAND_PENDING
# checks something the backend does not do yet: its script still makes every check, reports
# each one that fails as a GAP and ends as skipped with the reason (WAYLAND_STRICT=1 in the
# environment makes them fail; a pending entry whose checks all pass says to unmark it).
if(WIN32 OR NOT TARGET tk_x11)
  return()
endif()

set(PAKILO_WL_DIR ${CMAKE_CURRENT_LIST_DIR})

# The platform choice made before Qt starts (no display needed).
if(TARGET tk_qt)
  add_executable(wayland_platform_tests ${PAKILO_WL_DIR}/qt_platform_choice_test.cpp)
  target_link_libraries(wayland_platform_tests PRIVATE tk_qt GTest::gtest GTest::gtest_main)
  target_include_directories(wayland_platform_tests PRIVATE ${PROJECT_SOURCE_DIR})
  pakilo_warnings(wayland_platform_tests)
  gtest_discover_tests(wayland_platform_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endif()

add_test(NAME wayland_sway_session COMMAND ${PAKILO_WL_DIR}/check_sway_session.sh)
set_tests_properties(wayland_sway_session PROPERTIES SKIP_RETURN_CODE 77 LABELS "wayland;e2e"
  TIMEOUT 60 ENVIRONMENT "E2E_SHOTS=${CMAKE_BINARY_DIR}/screens")

if(TARGET perch_target)
  add_test(NAME wayland_mutter_session COMMAND ${PAKILO_WL_DIR}/check_mutter_session.sh)
  set_tests_properties(wayland_mutter_session PROPERTIES SKIP_RETURN_CODE 77 LABELS "wayland;e2e"
    TIMEOUT 60 ENVIRONMENT "PERCH_TARGET=$<TARGET_FILE:perch_target>;E2E_SHOTS=${CMAKE_BINARY_DIR}/screens")
endif()

if(NOT TARGET PAKILO OR NOT TARGET perch_target OR NOT TARGET qt_probe)
  return()
endif()

# pakilo_wayland_test(NAME SCRIPT CASE [PENDING REASON])
function(pakilo_wayland_test name script case)
  cmake_parse_arguments(arg "" "PENDING" "" ${ARGN})
  set(env "PAKILO=$<TARGET_FILE:PAKILO>;PERCH_TARGET=$<TARGET_FILE:perch_target>")
  list(APPEND env "QT_PROBE=$<TARGET_FILE:qt_probe>;E2E_SHOTS=${CMAKE_BINARY_DIR}/screens")
  if(arg_PENDING)
    list(APPEND env "WAYLAND_PENDING=${arg_PENDING}")
  endif()
  add_test(NAME ${name} COMMAND ${PAKILO_WL_DIR}/${script} ${case})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS "wayland;e2e" TIMEOUT 90
    ENVIRONMENT "${env}")
endfunction()

# sway 1.7: the mascot is an Xwayland window that sway floats (75 x 50 at least) in the
# middle of the output and never moves.
pakilo_wayland_test(e2e_wayland_sway_start test_sway_mascot.sh start)
pakilo_wayland_test(e2e_wayland_sway_focus test_sway_mascot.sh focus
  PENDING "the mascot takes the keyboard focus when it appears")
pakilo_wayland_test(e2e_wayland_sway_perch_x11 test_sway_mascot.sh perch_x11
  PENDING "sway ignores the mascot's moves; no focused-window source from sway's IPC yet")
pakilo_wayland_test(e2e_wayland_sway_perch_wayland test_sway_mascot.sh perch_wayland
  PENDING "native windows are known only through sway's IPC, which the backend does not read yet")
pakilo_wayland_test(e2e_wayland_sway_outline test_sway_mascot.sh outline
  PENDING "sway draws no SHAPE: no ARGB visual yet, so a black box and clicks caught around the picture")
pakilo_wayland_test(e2e_wayland_sway_dialog test_sway_mascot.sh dialog
  PENDING "the dialog is stacked over the mascot, and the focus stays on the mascot after it")

# mutter 43 (nested in an Xvfb): much as on an X11 desktop; native windows' positions are
# known to no client.
pakilo_wayland_test(e2e_wayland_mutter_perch_x11 test_mutter_mascot.sh perch_x11)
pakilo_wayland_test(e2e_wayland_mutter_bottom_left test_mutter_mascot.sh bottom_left)
pakilo_wayland_test(e2e_wayland_mutter_outline test_mutter_mascot.sh outline
  PENDING "mutter gives the clicks on transparent pixels to the mascot")
pakilo_wayland_test(e2e_wayland_mutter_dialog test_mutter_mascot.sh dialog
  PENDING "the synthetic Alt+Tab stays inside Xwayland: the focus stays on the mascot after a dialog")

# weston 10 (headless): no _NET_FRAME_EXTENTS, invisible shadow margins around Xwayland windows.
pakilo_wayland_test(e2e_wayland_weston_dialogs test_weston_mascot.sh dialogs
  PENDING "the dialogs take weston's shadow margins for a frame and come out cut")
