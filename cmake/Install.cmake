# The installed layout, under the prefix given to `cmake --install build --prefix P`:
#   P/bin/filterhost                         the program
#   P/lib/libplatform_windowing*.so          its windowing libraries
#   P/lib/wendale/plugins/<name>.plugin      the bundles of the build's Plugins folder
#   P/share/man/man1/filterhost.1            the manual page, made from --help and each filter's help
# (bin, lib and share/man as GNUInstallDirs names them). Everything installed finds
# the rest relative to itself ($ORIGIN run paths, the program's folder), so the
# tree works wherever it is put and holds no path into the build.
#
# The target `products` builds what is installed: the program, its libraries and the
# bundles, without the tests and benchmarks.
include(GNUInstallDirs)
set(WENDALE_INSTALL_PLUGINS_DIR "${CMAKE_INSTALL_LIBDIR}/wendale/plugins")

add_custom_target(products)

# wendale_install_rpath(<target> <installed folder of the target's file>)
# The installed file finds the windowing libraries in the library folder, relative to itself.
function(wendale_install_rpath target folder)
  file(RELATIVE_PATH libraries "/prefix/${folder}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
  string(REGEX REPLACE "/$" "" libraries "${libraries}")
  if(libraries STREQUAL "")
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  else()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${libraries}")
  endif()
endfunction()

# The manual page is made by help2man from the installed program and the help it gives of
# each installed filter (Host/Program/ManualPage.cmake), so that it says what this
# installation does.
find_program(WENDALE_HELP2MAN help2man)
if(NOT WENDALE_HELP2MAN)
  message(WARNING "help2man was not found (Debian package help2man): `cmake --install` installs no manual page")
endif()
