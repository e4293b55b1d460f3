# The include side of the layer rules (cmake/layers.cmake): the link check catches every
# call upward, but a header used only for its inline code or its types leaves no symbol to
# miss. This script reads every #include "..." of the program's sources and fails when one
# names a header of a layer the including file may not use.
#
#   cmake -DROOT=<source dir> "-DREACHING_UP=<files>" -P cmake/check_layer_includes.cmake

cmake_minimum_required(VERSION 3.25)

# The layer of a file: its folder, except main(), the settings dialog, which is one of the program's
# forms, and the files that still reach up (they count as the top layer until they stop).
function(layer_of path out)
  string(REGEX MATCH "^[^/]+" folder "${path}")
  # The executables' main() start the program: the one place that reaches up on purpose.
  if(path MATCHES "^toolkit/.*_main\\.cpp$")
    set(folder main)
  endif()
  if(path MATCHES "^settings/settings_dialog\\.")
    set(folder app)
  endif()
  foreach(f ${REACHING_UP})
    string(REGEX REPLACE "\\.cpp$" "" stem "${f}")
    if(path STREQUAL f OR path STREQUAL "${stem}.h")
      # A reaching file's own header stays in its folder's layer; only its source moves.
      if(path STREQUAL f)
        set(folder app)
      endif()
    endif()
  endforeach()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

set(allowed_toolkit toolkit)
set(allowed_resources resources toolkit)
set(allowed_settings settings toolkit)
set(allowed_region region resources toolkit)
set(allowed_distribution distribution settings toolkit)
set(allowed_app app region settings distribution resources toolkit)
set(allowed_tools tools region settings resources toolkit)
set(allowed_main app region settings distribution resources toolkit)

set(bad 0)
foreach(dir toolkit resources settings region distribution app tools)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp
       ${ROOT}/${dir}/*.inl)
  foreach(f ${files})
    layer_of("${f}" from)
    file(STRINGS ${ROOT}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT EXISTS ${ROOT}/${header})
        continue()  # a file beside it (a generated .inc, a backend's own header by name)
      endif()
      layer_of("${header}" to)
      if(NOT to IN_LIST allowed_${from})
        message("${f}: includes ${header} (${from} may use: ${allowed_${from}})")
        set(bad 1)
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "An include points up a layer (see ARCHITECTURE.md, Layers).")
endif()
message(STATUS "Every include points down or across its own layer.")
