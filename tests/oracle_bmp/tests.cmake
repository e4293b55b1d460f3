# Our BMP decoder against the platform's own picture loading: a small Windows program built
# with mingw-w64 reads generated BMP files under Wine, and a host program compares pixels.
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(ORACLE_BMP_DIR ${CMAKE_CURRENT_LIST_DIR})
  add_executable(oracle_bmp_check ${ORACLE_BMP_DIR}/oracle_bmp_check.cpp)
  target_link_libraries(oracle_bmp_check PRIVATE tk_core)
  pakilo_warnings(oracle_bmp_check)

  find_program(PAKILO_MINGW_I686_GCC i686-w64-mingw32-gcc)
  find_program(PAKILO_WINE wine)
  if(PAKILO_MINGW_I686_GCC AND PAKILO_WINE)
    set(ORACLE_BMP_EXE ${CMAKE_CURRENT_BINARY_DIR}/oracle_bmp.exe)
    add_custom_command(OUTPUT ${ORACLE_BMP_EXE}
      COMMAND ${PAKILO_MINGW_I686_GCC} -O2 -Wall -Wextra -Werror
              -o ${ORACLE_BMP_EXE} ${ORACLE_BMP_DIR}/oracle_bmp.c -luser32 -lgdi32
      DEPENDS ${ORACLE_BMP_DIR}/oracle_bmp.c
      COMMENT "Building the BMP loading oracle with mingw-w64")
    add_custom_target(oracle_bmp_exe ALL DEPENDS ${ORACLE_BMP_EXE})
    add_test(NAME oracle_bmp
      COMMAND oracle_bmp_check --wine ${PAKILO_WINE} --oracle ${ORACLE_BMP_EXE}
              --prefix ${CMAKE_CURRENT_BINARY_DIR}/wineprefix-bmp
              --work ${CMAKE_CURRENT_BINARY_DIR})
  else()
    add_test(NAME oracle_bmp COMMAND oracle_bmp_check --skip "wine or i686-w64-mingw32-gcc not found")
  endif()
  set_tests_properties(oracle_bmp PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS oracle)
endif()
