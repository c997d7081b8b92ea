# wendale_add_bundle(<target> NAME <bundle name>
#                    SOURCES <files...> [LIBRARIES <targets...>] [RESOURCES <files or folders...>]
#                    [DESTINATION <folder>])
#
# Builds a filter bundle: a loadable module laid out as
#   <folder>/<name>.plugin/Contents/Linux/<name>      the shared library
#   <folder>/<name>.plugin/Contents/Resources/...     its resources
# The folder is ${CMAKE_BINARY_DIR}/Plugins, where the host looks for filters, unless
# DESTINATION names another (test bundles). The bundles of the Plugins folder belong to
# the target `products` and are installed into the plug-in folder of the installed
# layout (Install.cmake).
# Only the entry point is exported (every other symbol is hidden). Each bundle
# carries its property resource, PluginProperties.xml, among its resources, and
# the common library's window descriptions.
# The bundle folder is kept in the target property WENDALE_BUNDLE_DIR.
set(WENDALE_PLUGINS_DIR ${CMAKE_BINARY_DIR}/Plugins)

function(wendale_add_bundle target)
  cmake_parse_arguments(ARG "" "NAME;DESTINATION" "SOURCES;LIBRARIES;RESOURCES" ${ARGN})
  if(NOT ARG_NAME)
    message(FATAL_ERROR "wendale_add_bundle(${target}): NAME is required")
  endif()
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION "${WENDALE_PLUGINS_DIR}")
  endif()
  set(bundle_dir "${ARG_DESTINATION}/${ARG_NAME}.plugin")
  set(resources_dir "${bundle_dir}/Contents/Resources")

  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE platform_pluginapi ${ARG_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ""
    OUTPUT_NAME "${ARG_NAME}"
    LIBRARY_OUTPUT_DIRECTORY "${bundle_dir}/Contents/Linux"
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    WENDALE_BUNDLE_DIR "${bundle_dir}")
  if(NOT WENDALE_SANITIZE)
    # A symbol missing from the bundle is a link error, not a failed dlopen.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${resources_dir}")
  foreach(resource IN LISTS ARG_RESOURCES WENDALE_GENERAL_DESCRIPTIONS)
    get_filename_component(resource_path "${resource}" ABSOLUTE)
    if(IS_DIRECTORY "${resource_path}")
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${resource_path}" "${resources_dir}")
    else()
      # A changed resource relinks the bundle, which copies it again.
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${resource_path}")
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${resource_path}" "${resources_dir}")
    endif()
  endforeach()

  if(ARG_DESTINATION STREQUAL WENDALE_PLUGINS_DIR)
    add_dependencies(products ${target})
    set(installed "${WENDALE_INSTALL_PLUGINS_DIR}/${ARG_NAME}.plugin/Contents")
    wendale_install_rpath(${target} "${installed}/Linux")
    install(TARGETS ${target} LIBRARY DESTINATION "${installed}/Linux")
    install(DIRECTORY "${resources_dir}/" DESTINATION "${installed}/Resources")
  endif()
endfunction()
