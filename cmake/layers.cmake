# The program's layers, one static library each, and a check that each links alone.
#
#   app (+ the settings dialog)            the forms of the program: start-up, the mascot,
#     |        |          |                the menu, the dialogs
#     v        v          v
#   region  distribution -> settings       the engines: outlines, the builder, the INI record
#     |        |          |
#     v        v          v
#   resources -> toolkit core (tk_core)    the stand-ins for the platform; no GUI library
#
# A library lists only the layers below it. Every header is reachable from every folder
# (the project's folder is the include root), so an include that points up still compiles;
# what stops it is the link: each layer is linked alone into a small executable, all of its
# objects taken (whole archive), with nothing but the layers it declares. A reference to a
# symbol of a higher layer is then an undefined reference and the build fails. A header used
# only for its types or inline code leaves no symbol behind; for those,
# cmake/check_layer_includes.cmake reads the includes themselves, also in every build.

# Sources that still reach up into the top layer and therefore build with it for now. Each
# goes down to its own folder's library as soon as it stops; the layer check then proves it.
# None today.
set(PAKILO_REACHING_UP)
set(PAKILO_REACHING_UP_RELATIVE ${PAKILO_REACHING_UP})
list(TRANSFORM PAKILO_REACHING_UP PREPEND ${PROJECT_SOURCE_DIR}/)

# The same rules for the includes, which the link cannot see when a header is used only for
# its inline code or its types: part of every build.
add_custom_target(layer_includes ALL
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
          "-DREACHING_UP=${PAKILO_REACHING_UP_RELATIVE}"
          -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_includes.cmake
  COMMENT "Checking that every include points down a layer"
  VERBATIM)

# pakilo_layer(NAME [TOP] SOURCES <files> DEPENDS <layers>): a layer's library from its
# sources, leaving out those that still reach up (the TOP layer takes them in). With no
# source left it is an interface library that only passes its dependencies on.
function(pakilo_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TOP" "" "SOURCES;DEPENDS")
  set(srcs ${arg_SOURCES})
  if(arg_TOP)
    list(APPEND srcs ${PAKILO_REACHING_UP})
  elseif(srcs AND PAKILO_REACHING_UP)
    list(REMOVE_ITEM srcs ${PAKILO_REACHING_UP})
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
    pakilo_warnings(${name})
    pakilo_layer_check(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_DEPENDS})
  endif()
endfunction()

# layer_check_<name>: the whole of <name> linked with only what it declares. Part of the
# default build, so that a reference upward fails `cmake --build` rather than a later step.
function(pakilo_layer_check name)
  add_executable(layer_check_${name} ${PROJECT_SOURCE_DIR}/cmake/layer_check_main.cpp)
  target_link_libraries(layer_check_${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  if(NOT WIN32)
    # An executable reports undefined references anyway; say so for the reader.
    target_link_options(layer_check_${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(layer_check_${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer_check)
endfunction()
