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
