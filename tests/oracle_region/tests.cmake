# Our region code against the platform's own gdi32: a small Windows program built with
# mingw-w64 answers generated region questions under Wine, and a host program compares.
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(ORACLE_REGION_DIR ${CMAKE_CURRENT_LIST_DIR})
  add_executable(oracle_region_check
    ${ORACLE_REGION_DIR}/oracle_check.cpp ${ORACLE_REGION_DIR}/oracle_cases.cpp)
  target_link_libraries(oracle_region_check PRIVATE tk_core)
  pakilo_warnings(oracle_region_check)

  find_program(PAKILO_MINGW_I686_GCC i686-w64-mingw32-gcc)
  find_program(PAKILO_WINE wine)
  if(PAKILO_MINGW_I686_GCC AND PAKILO_WINE)
    set(ORACLE_REGION_EXE ${CMAKE_CURRENT_BINARY_DIR}/oracle_region.exe)
    add_custom_command(OUTPUT ${ORACLE_REGION_EXE}
      COMMAND ${PAKILO_MINGW_I686_GCC} -O2 -Wall -Wextra -Werror
              -o ${ORACLE_REGION_EXE} ${ORACLE_REGION_DIR}/oracle_region.c -lgdi32
      DEPENDS ${ORACLE_REGION_DIR}/oracle_region.c
      COMMENT "Building the gdi32 region oracle with mingw-w64")
    add_custom_target(oracle_region_exe ALL DEPENDS ${ORACLE_REGION_EXE})
    add_test(NAME oracle_region
      COMMAND oracle_region_check --wine ${PAKILO_WINE} --oracle ${ORACLE_REGION_EXE}
              --prefix ${CMAKE_CURRENT_BINARY_DIR}/wineprefix-region
              --work ${CMAKE_CURRENT_BINARY_DIR})
  else()
    add_test(NAME oracle_region
      COMMAND oracle_region_check --skip "wine or i686-w64-mingw32-gcc not found")
  endif()
  set_tests_properties(oracle_region PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS oracle)
endif()
