# The shipped Linux executables' layout, for the memory they keep resident.
#
# The kernel maps an executable's pages in 64 KiB windows around every page that faults in,
# so what matters is how many windows the code that runs touches, not its size. Compiled
# with one section per function and linked with lld's --symbol-ordering-file, the functions
# that run at start-up and on every tick (cmake/PAKILO.order, written by
# scripts/hot-order.sh) sit together at the front of .text, and the dialogs, the distribution
# builder and the error paths after them stay on disk until they run. cmake/hot-text.ld puts
# .init and .plt, which run at every start too, in front of them (and says why the block is
# not aligned to the 64 KiB windows).
#
# No --gc-sections: it would drop Qt's .qtversion note (nothing refers to it, and it is what
# makes the loader refuse a Qt older than the one built against), and the functions it drops
# are cold ones, which the order already keeps out of memory; it only saves file size.
#
# Only for the non-sanitizer, non-fuzz Linux builds; the Windows cross build and the
# sanitizer and fuzz presets link as before. Without lld (apt-get install lld) every target
# links with the default linker; without the order file PAKILO is linked with lld in the
# compiler's order. The tests link with the default linker: only the layout of the shipped
# executables is worth the profile.
option(PAKILO_HOT_LAYOUT "Link the shipped Linux executables with lld, their hot code first" ON)

set(PAKILO_HOT_LAYOUT_ACTIVE OFF)
if(PAKILO_HOT_LAYOUT AND NOT WIN32 AND NOT PAKILO_SANITIZE AND NOT PAKILO_BUILD_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" PAKILO_HAVE_LLD)
  if(PAKILO_HAVE_LLD)
    set(PAKILO_HOT_LAYOUT_ACTIVE ON)
    # For every object, since the libraries are shared by the executables and the tests:
    # a section per function is what the linker can move.
    add_compile_options(-ffunction-sections)
  else()
    message(STATUS "ld.lld was not found: the executables are linked without the hot-code "
                   "layout (install lld for it)")
  endif()
endif()

# pakilo_hot_layout(TARGET [ORDER FILE]): links TARGET with lld, with FILE's functions first
# when FILE exists. Names in FILE that the executable does not have are skipped quietly: a
# stale file only loses some of the layout.
function(pakilo_hot_layout target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ORDER" "")
  if(NOT PAKILO_HOT_LAYOUT_ACTIVE)
    return()
  endif()
  target_link_options(${target} PRIVATE -fuse-ld=lld)
  if(arg_ORDER)
    if(EXISTS ${arg_ORDER})
      target_link_options(${target} PRIVATE LINKER:--symbol-ordering-file=${arg_ORDER}
                                            LINKER:--no-warn-symbol-ordering
                                            LINKER:-T,${PROJECT_SOURCE_DIR}/cmake/hot-text.ld)
      # A changed file relinks; a deleted one reconfigures, and the link goes on without it.
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_ORDER}
                                                    ${PROJECT_SOURCE_DIR}/cmake/hot-text.ld)
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                   ${arg_ORDER})
    else()
      message(STATUS "${arg_ORDER} is missing: ${target} is linked without its hot-code order "
                     "(scripts/hot-order.sh writes it)")
    endif()
  endif()
endfunction()
