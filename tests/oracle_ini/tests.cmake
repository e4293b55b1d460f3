# Our profile code against the platform's own profile functions, run under Wine.
if(WIN32)
  return()
endif()

set(ORACLE_INI_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ORACLE_INI_WORK ${CMAKE_CURRENT_BINARY_DIR}/oracle_ini)

add_executable(oracle_ini_compare ${ORACLE_INI_DIR}/oracle_compare.cpp ${ORACLE_INI_DIR}/ini_cases.cpp)
target_link_libraries(oracle_ini_compare PRIVATE tk_core)
target_include_directories(oracle_ini_compare PRIVATE ${ORACLE_INI_DIR})
pakilo_warnings(oracle_ini_compare)

find_program(PAKILO_MINGW_CC i686-w64-mingw32-gcc)
if(PAKILO_MINGW_CC)
  set(ORACLE_INI_EXE ${ORACLE_INI_WORK}/ini_oracle.exe)
  add_custom_command(OUTPUT ${ORACLE_INI_EXE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORACLE_INI_WORK}
    COMMAND ${PAKILO_MINGW_CC} -O2 -Wall -Wextra -Werror -o ${ORACLE_INI_EXE} ${ORACLE_INI_DIR}/ini_oracle.c
    DEPENDS ${ORACLE_INI_DIR}/ini_oracle.c
    COMMENT "Building the Windows profile oracle")
  add_custom_target(ini_oracle ALL DEPENDS ${ORACLE_INI_EXE})
else()
  # The comparison then reports itself as skipped.
  set(ORACLE_INI_EXE -)
endif()

add_test(NAME oracle_ini COMMAND oracle_ini_compare ${ORACLE_INI_EXE} ${ORACLE_INI_WORK})
set_tests_properties(oracle_ini PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS oracle)
