# The icon patch on a real PE: a tiny Windows program with version and icon resources,
# built by mingw-w64, patched and checked with icoutils and (when present) Wine.
if(NOT WIN32)
  set(WINE_ICON_DIR ${CMAKE_CURRENT_BINARY_DIR}/wine_icon)
  add_executable(wine_icon_tool ${CMAKE_CURRENT_LIST_DIR}/wine_icon_tool.cpp)
  target_link_libraries(wine_icon_tool PRIVATE pakilo_distribution tk_core)
  target_include_directories(wine_icon_tool PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../unit)
  pakilo_warnings(wine_icon_tool)

  find_program(WINE_ICON_GCC i686-w64-mingw32-gcc)
  find_program(WINE_ICON_WINDRES i686-w64-mingw32-windres)
  if(WINE_ICON_GCC AND WINE_ICON_WINDRES)
    set(WINE_ICON_BASE ${WINE_ICON_DIR}/base8.ico)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/tiny.rc.in ${WINE_ICON_DIR}/tiny.rc @ONLY)
    # The same program with a two-image icon (16 x 16 first), so the 32 x 32 image must be
    # found through the group rather than taken from a fixed place.
    set(WINE_ICON_BASE ${WINE_ICON_DIR}/pair.ico)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/tiny.rc.in ${WINE_ICON_DIR}/tiny2.rc @ONLY)
    add_custom_command(
      OUTPUT ${WINE_ICON_DIR}/base8.ico ${WINE_ICON_DIR}/four.ico ${WINE_ICON_DIR}/eight.ico
             ${WINE_ICON_DIR}/multi.ico ${WINE_ICON_DIR}/pair.ico
      COMMAND wine_icon_tool make ${WINE_ICON_DIR}
      DEPENDS wine_icon_tool
      COMMENT "Writing the icon fixtures")
    add_custom_command(
      OUTPUT ${WINE_ICON_DIR}/tiny.exe
      COMMAND ${WINE_ICON_WINDRES} -i ${WINE_ICON_DIR}/tiny.rc -o ${WINE_ICON_DIR}/tiny_res.o
      COMMAND ${WINE_ICON_GCC} -O1 -mwindows -o ${WINE_ICON_DIR}/tiny.exe
              ${CMAKE_CURRENT_LIST_DIR}/tiny.c ${WINE_ICON_DIR}/tiny_res.o
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tiny.c ${WINE_ICON_DIR}/tiny.rc ${WINE_ICON_DIR}/base8.ico
      COMMENT "Building the Windows test program for the icon patch")
    add_custom_command(
      OUTPUT ${WINE_ICON_DIR}/tiny2.exe
      COMMAND ${WINE_ICON_WINDRES} -i ${WINE_ICON_DIR}/tiny2.rc -o ${WINE_ICON_DIR}/tiny2_res.o
      COMMAND ${WINE_ICON_GCC} -O1 -mwindows -o ${WINE_ICON_DIR}/tiny2.exe
              ${CMAKE_CURRENT_LIST_DIR}/tiny.c ${WINE_ICON_DIR}/tiny2_res.o
      DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tiny.c ${WINE_ICON_DIR}/tiny2.rc ${WINE_ICON_DIR}/pair.ico
      COMMENT "Building the Windows test program with a two-image icon")
    add_custom_target(wine_icon_fixture ALL
      DEPENDS ${WINE_ICON_DIR}/tiny.exe ${WINE_ICON_DIR}/tiny2.exe)
  endif()

  add_test(NAME wine_icon.patch_real_pe
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run.sh $<TARGET_FILE:wine_icon_tool> ${WINE_ICON_DIR}
            ${WINE_ICON_DIR}/run)
  set_tests_properties(wine_icon.patch_real_pe PROPERTIES
    SKIP_RETURN_CODE 77 LABELS wine_icon TIMEOUT 600)
endif()
