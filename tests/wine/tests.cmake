# The Windows build's own tests, run under Wine: the icon patch on the real executable and
# the mascot end to end on Xvfb with openbox (the contract suite is in tests/contract).
if(NOT WIN32)
  return()
endif()

# The Wine prefixes of this build, made once before anything runs in them (the first start
# takes half a minute). Everything runs as on the Japanese systems the program is made for,
# on code page 932; the portable unit tests run once more on code page 1252.
set(PAKILO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(PAKILO_WINEPREFIX_1252 ${CMAKE_BINARY_DIR}/wineprefix-1252)
add_custom_command(OUTPUT ${PAKILO_WINEPREFIX}/.pakilo-ready
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_prefix.sh ${PAKILO_WINEPREFIX} ja_JP.UTF-8
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_prefix.sh ${CMAKE_CURRENT_LIST_DIR}/fonts.reg
  COMMENT "Creating the Wine prefix for the tests (code page 932)")
add_custom_command(OUTPUT ${PAKILO_WINEPREFIX_1252}/.pakilo-ready
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make_prefix.sh ${PAKILO_WINEPREFIX_1252} C.UTF-8
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_prefix.sh ${CMAKE_CURRENT_LIST_DIR}/fonts.reg
  COMMENT "Creating the Wine prefix for the tests (code page 1252)")
add_custom_target(wine_prefix ALL
  DEPENDS ${PAKILO_WINEPREFIX}/.pakilo-ready ${PAKILO_WINEPREFIX_1252}/.pakilo-ready)
foreach(t unit_tests scenario_tests win32_contract_tests fit_captions_win32)
  if(TARGET ${t})
    add_dependencies(${t} wine_prefix)
  endif()
endforeach()

if(TARGET unit_tests)
  add_test(NAME unit_tests.cp1252
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${PAKILO_WINEPREFIX_1252}
            $<TARGET_FILE:unit_tests>)
  set_tests_properties(unit_tests.cp1252 PROPERTIES LABELS unit TIMEOUT 600
    RESOURCE_LOCK wineprefix-1252)
endif()

set(PAKILO_XSESSION ${PROJECT_SOURCE_DIR}/tests/e2e/xsession.sh)

add_executable(wine_probe ${CMAKE_CURRENT_LIST_DIR}/wine_probe.cpp)
target_link_libraries(wine_probe PRIVATE user32 gdi32)
target_link_options(wine_probe PRIVATE -municode)
pakilo_warnings(wine_probe)

add_executable(icon_patch ${CMAKE_CURRENT_LIST_DIR}/icon_patch.cpp)
target_link_libraries(icon_patch PRIVATE pakilo_distribution tk_core)
pakilo_warnings(icon_patch)

add_test(NAME wine_icon_patch
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_icon_patch.sh $<TARGET_FILE:pakilo_exe>
          $<TARGET_FILE:icon_patch> ${PAKILO_WINEPREFIX})
set_tests_properties(wine_icon_patch PROPERTIES SKIP_RETURN_CODE 77 LABELS wine TIMEOUT 120)

add_test(NAME wine_e2e_mascot
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_mascot.sh
          $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:wine_probe> ${PAKILO_WINEPREFIX}
          ${CMAKE_CURRENT_LIST_DIR}/shape_rects.c)
set_tests_properties(wine_e2e_mascot PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 240)

add_test(NAME wine_e2e_folder_pick
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_folder_pick.sh
          $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:wine_probe> ${PAKILO_WINEPREFIX})
set_tests_properties(wine_e2e_folder_pick PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 240)

# The same pick of a folder whose name code page 932 cannot hold.
add_test(NAME wine_e2e_folder_pick_refused
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_folder_pick.sh
          $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:wine_probe> ${PAKILO_WINEPREFIX} 한국)
set_tests_properties(wine_e2e_folder_pick_refused PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e
  TIMEOUT 240)

add_test(NAME wine_e2e_patched_copy_starts
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_patched_starts.sh
          $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:icon_patch> $<TARGET_FILE:wine_probe>
          ${PAKILO_WINEPREFIX})
set_tests_properties(wine_e2e_patched_copy_starts PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e
  TIMEOUT 240)

add_test(NAME wine_e2e_tray
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_tray.sh
          $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:wine_probe> ${PAKILO_WINEPREFIX})
set_tests_properties(wine_e2e_tray PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 240)

add_test(NAME wine_e2e_japanese_folders
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_japanese_folders.sh
          $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:wine_probe> ${PAKILO_WINEPREFIX})
set_tests_properties(wine_e2e_japanese_folders PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e
  TIMEOUT 240)

# The 32-bit build and a set too large for its address space: the memory budget of a set.
add_test(NAME wine_e2e_picture_budget
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_picture_budget.sh
          $<TARGET_FILE:pakilo_exe> ${PAKILO_WINEPREFIX})
set_tests_properties(wine_e2e_picture_budget PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e
  TIMEOUT 240 ENVIRONMENT "E2E_SHOTS=${CMAKE_BINARY_DIR}/screens")

# Windows ends the session with the settings dialog open.
add_test(NAME wine_e2e_session_end
  COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_session_end.sh
          $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:wine_probe> ${PAKILO_WINEPREFIX})
set_tests_properties(wine_e2e_session_end PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e TIMEOUT 240)

# Every window of the Windows build at 96 and 120 dpi, screenshots in build-win32/screens.
foreach(dpi 96 120)
  add_test(NAME wine_e2e_dialogs_${dpi}dpi
    COMMAND ${PAKILO_XSESSION} run ${CMAKE_CURRENT_LIST_DIR}/check_dialogs.sh
            $<TARGET_FILE:pakilo_exe> $<TARGET_FILE:wine_probe> ${PAKILO_WINEPREFIX} ${dpi})
  set_tests_properties(wine_e2e_dialogs_${dpi}dpi PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e
    TIMEOUT 300 RESOURCE_LOCK wineprefix ENVIRONMENT "PAKILO_E2E_SHOTS=${CMAKE_BINARY_DIR}/screens")
endforeach()

# Everything that runs in the one Wine prefix runs alone: two Wine sessions of one prefix
# on different X displays share one wineserver and trip over each other's windows.
foreach(t unit_tests scenario_tests win32.contract wine_icon_patch wine_e2e_mascot
          wine_e2e_folder_pick wine_e2e_folder_pick_refused wine_e2e_patched_copy_starts
          wine_e2e_japanese_folders wine_e2e_picture_budget
          wine_e2e_session_end wine_e2e_tray)
  if(TEST ${t})
    set_tests_properties(${t} PROPERTIES RESOURCE_LOCK wineprefix)
  endif()
endforeach()
