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

# The sway desktop link, its JSON reader and its IPC framing (a stand-in socket, no sway), and
# the mascot's words for a 32-bit window.
if(TARGET tk_wayland)
  add_executable(wayland_link_tests ${PAKILO_WL_DIR}/json_reader_test.cpp
    ${PAKILO_WL_DIR}/sway_tree_test.cpp ${PAKILO_WL_DIR}/sway_desktop_test.cpp
    ${PAKILO_WL_DIR}/x11_alpha_test.cpp ${PAKILO_WL_DIR}/kwin_link_test.cpp
    ${PAKILO_WL_DIR}/layer_geometry_test.cpp)
  target_link_libraries(wayland_link_tests PRIVATE tk_wayland_links tk_x11 GTest::gtest
    GTest::gtest_main)
  target_include_directories(wayland_link_tests PRIVATE ${PROJECT_SOURCE_DIR})
  pakilo_warnings(wayland_link_tests)
  gtest_discover_tests(wayland_link_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

  # The tests' pointer on a compositor without input devices: a virtual pointer of the seat
  # (its protocol description's origin: toolkit/wayland/protocol/README.md).
  add_library(wayland_test_protocols STATIC)
  target_link_libraries(wayland_test_protocols PUBLIC tk_wayland_protocols)
  pakilo_wayland_protocol(wayland_test_protocols
    ${PAKILO_WL_DIR}/protocol/wlr-virtual-pointer-unstable-v1.xml)
  add_executable(wayland_virtual_pointer ${PAKILO_WL_DIR}/virtual_pointer.cpp)
  target_link_libraries(wayland_virtual_pointer PRIVATE wayland_test_protocols)
  pakilo_warnings(wayland_virtual_pointer)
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

# The backend's view of the session (capabilities, the foreground window) for the scripts.
add_executable(wayland_caps_probe ${PAKILO_WL_DIR}/caps_probe.cpp)
target_link_libraries(wayland_caps_probe PRIVATE tk_qt)
target_include_directories(wayland_caps_probe PRIVATE ${PROJECT_SOURCE_DIR})
pakilo_warnings(wayland_caps_probe)
# The backend loads its Wayland module from the executable's folder: a copy beside the
# probe, renewed whenever the module is.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/pakilo-wayland.so
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:pakilo-wayland>
    ${CMAKE_CURRENT_BINARY_DIR}/pakilo-wayland.so
  DEPENDS pakilo-wayland VERBATIM)
add_custom_target(wayland_caps_probe_module ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/pakilo-wayland.so)

# pakilo_wayland_test(NAME SCRIPT CASE [PENDING REASON])
function(pakilo_wayland_test name script case)
  cmake_parse_arguments(arg "" "PENDING" "" ${ARGN})
  set(env "PAKILO=$<TARGET_FILE:PAKILO>;PERCH_TARGET=$<TARGET_FILE:perch_target>")
  list(APPEND env "QT_PROBE=$<TARGET_FILE:qt_probe>;E2E_SHOTS=${CMAKE_BINARY_DIR}/screens")
  list(APPEND env "CAPS_PROBE=$<TARGET_FILE:wayland_caps_probe>")
  list(APPEND env "VIRTUAL_POINTER=$<TARGET_FILE:wayland_virtual_pointer>")
  if(arg_PENDING)
    list(APPEND env "WAYLAND_PENDING=${arg_PENDING}")
  endif()
  add_test(NAME ${name} COMMAND ${PAKILO_WL_DIR}/${script} ${case})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS "wayland;e2e" TIMEOUT 90
    ENVIRONMENT "${env}")
endfunction()

# sway 1.7: the focused window, native ones too, comes from sway's IPC. The mascot is a
# layer-shell overlay surface of the program's own Wayland connection: above every window,
# placed by its margins, its outline the input region. The clicks come from our virtual pointer.
pakilo_wayland_test(e2e_wayland_sway_start test_sway_mascot.sh start)
pakilo_wayland_test(e2e_wayland_sway_focus test_sway_mascot.sh focus)
pakilo_wayland_test(e2e_wayland_sway_perch_x11 test_sway_mascot.sh perch_x11)
pakilo_wayland_test(e2e_wayland_sway_perch_wayland test_sway_mascot.sh perch_wayland)
pakilo_wayland_test(e2e_wayland_sway_outline test_sway_mascot.sh outline)
pakilo_wayland_test(e2e_wayland_sway_dialog_wayland test_sway_mascot.sh dialog_wayland)
pakilo_wayland_test(e2e_wayland_sway_dialog test_sway_mascot.sh dialog)
pakilo_wayland_test(e2e_wayland_sway_workspace test_sway_mascot.sh workspace)
pakilo_wayland_test(e2e_wayland_sway_outputs test_sway_mascot.sh outputs)
pakilo_wayland_test(e2e_wayland_sway_reload test_sway_mascot.sh reload)

# The same with the X11 window through Xwayland (PAKILO_MASCOT_WINDOW=x11). A mascot that sway
# manages is floated (75 x 50 at least) in the middle of the output and never moved; one it
# does not manage (override-redirect) stands where it asks and above every managed window.
foreach(case start focus perch_x11 perch_wayland dialog_wayland dialog workspace outputs)
  pakilo_wayland_test(e2e_wayland_sway_x11_${case} test_sway_mascot.sh "${case};x11")
endforeach()
pakilo_wayland_test(e2e_wayland_sway_x11_outline test_sway_mascot.sh "outline;x11"
  PENDING "Xwayland gives sway no input region: the mascot's surface takes a click on a transparent pixel")

# mutter 43 (nested in an Xvfb): much as on an X11 desktop; native windows' positions are
# known to no client.
pakilo_wayland_test(e2e_wayland_mutter_perch_x11 test_mutter_mascot.sh perch_x11)
pakilo_wayland_test(e2e_wayland_mutter_bottom_left test_mutter_mascot.sh bottom_left)
pakilo_wayland_test(e2e_wayland_mutter_outline test_mutter_mascot.sh outline
  PENDING "mutter gives the clicks on transparent pixels to the mascot")
pakilo_wayland_test(e2e_wayland_mutter_dialog test_mutter_mascot.sh dialog)

# weston 10 (headless): no _NET_FRAME_EXTENTS, invisible shadow margins around Xwayland windows
# (never taken for a frame).
pakilo_wayland_test(e2e_wayland_weston_dialogs test_weston_mascot.sh dialogs)

# KWin 5.27 (Plasma; nested in an Xvfb, with a session bus): the active window, native ones too,
# comes from a script the program loads into KWin over the bus.
pakilo_wayland_test(e2e_wayland_kwin_perch_x11 test_kwin_mascot.sh perch_x11)
pakilo_wayland_test(e2e_wayland_kwin_perch_wayland test_kwin_mascot.sh perch_wayland)
pakilo_wayland_test(e2e_wayland_kwin_dialog_wayland test_kwin_mascot.sh dialog_wayland)
