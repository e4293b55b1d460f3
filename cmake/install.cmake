# The program folder. `cmake --install <build> --prefix <folder>` lays it out flat, as the
# program expects to find it: the executable, its INI file naming the picture set, and the
# sample picture set beside them. The executables add themselves where they are built
# (toolkit/qt, toolkit/win32, tools/pakilo-check); a Linux and a Windows build installed into
# one folder make the folder that runs on both.

# The INI files are the user's once they exist: installing a later build over a folder keeps
# them, and replaces only the program and the pictures.
function(pakilo_install_user_file source dest_dir)
  get_filename_component(name ${source} NAME)
  install(CODE "
    set(dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dest_dir}\")
    if(EXISTS \"\${dest}/${name}\")
      message(STATUS \"Kept: \${dest}/${name}\")
    else()
      file(INSTALL \"${source}\" DESTINATION \"\${dest}\")
    endif()")
endfunction()

pakilo_install_user_file(${PROJECT_SOURCE_DIR}/resources/dist/PAKILO.ini .)
file(GLOB PAKILO_SAMPLE_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/sample/*)
list(REMOVE_ITEM PAKILO_SAMPLE_PICTURES ${PROJECT_SOURCE_DIR}/resources/sample/PAKILO.ini)
install(FILES ${PAKILO_SAMPLE_PICTURES} DESTINATION sample)
pakilo_install_user_file(${PROJECT_SOURCE_DIR}/resources/sample/PAKILO.ini sample)

# On Linux the folder also holds the program's icon and a desktop entry naming the installed
# executable (cmake/desktop_entry.cmake), so that file managers and menus show the program.
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/pakilo.png DESTINATION . RENAME PAKILO.png)
  install(CODE "
    set(PAKILO_HOME \"\${CMAKE_INSTALL_PREFIX}\")
    set(PAKILO_DEST \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/desktop_entry.cmake\")")
endif()

# The Windows build packs its program folder as a zip: `cpack` in build-win32 (see
# scripts/package-windows.sh) writes PAKILO-windows.zip with the folder PAKILO/ inside.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME PAKILO)
  set(CPACK_PACKAGE_FILE_NAME PAKILO-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /PAKILO)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
  include(CPack)
endif()
