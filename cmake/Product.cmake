# wendale_add_product(<product> NAME <bundle name> SOURCES <files...> PLUGIN <file>
#                     [LIBRARIES <targets...>] [RESOURCES <files...>]
#                     [TESTS <files...>] [ONSCREEN_TESTS <files...>] [BENCHMARKS <files...>]
#                     [TEST_LIBRARIES <targets...>] [DEFINITIONS <NAME=value...>])
#
# Builds one filter product from its folder (Projects/<folder>), under one naming
# rule for every product, <product> in lower case:
#   <product>                 the filter's code (SOURCES) as a static library on
#                             LIBRARIES, its XPlatform folder public
#   <product>_bundle          the bundle NAME from the entry point (PLUGIN) and the
#                             library, with the property resource, the window
#                             descriptions and RESOURCES
#   <product>_tests           the test program of TESTS (Tests/<Product>RunTests.cpp,
#                             <Product>ParametersTests.cpp, <Product>DialogTests.cpp ...),
#                             its tests labelled <Product>
#   <product>_onscreen_tests  the dialog on the on-screen backend under Qt
#                             (Tests/<Product>DialogOnScreenTests.cpp); grabbed
#                             windows go to artefacts/ of its build folder
#   <product>_benchmarks      the benchmarks (Benchmarks/<Product>Benchmarks.cpp),
#                             when WENDALE_BENCHMARKS is on
# The test programs and the benchmarks link the entry point in, beside the
# library, the host stand-in, the test support and TEST_LIBRARIES, and know
#   <PRODUCT>_PROPERTIES      the source's Resources/PluginProperties.xml
#   <PRODUCT>_RESOURCES_DIR   the built bundle's resources
# and DEFINITIONS, and include the product's Tests folder. Test programs build into Tests/ and benchmarks into Benchmarks/
# of the product's build folder, as their sources lie.
function(wendale_add_product product)
  cmake_parse_arguments(ARG "" "NAME;PLUGIN"
    "SOURCES;LIBRARIES;RESOURCES;TESTS;ONSCREEN_TESTS;BENCHMARKS;TEST_LIBRARIES;DEFINITIONS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_PLUGIN OR NOT ARG_SOURCES)
    message(FATAL_ERROR "wendale_add_product(${product}): NAME, PLUGIN and SOURCES are required")
  endif()
  string(TOUPPER "${product}" upper)
  string(SUBSTRING "${upper}" 0 1 initial)
  string(SUBSTRING "${product}" 1 -1 rest)
  set(label "${initial}${rest}")
  set(source_dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(binary_dir ${CMAKE_CURRENT_BINARY_DIR})

  add_library(${product} STATIC ${ARG_SOURCES})
  target_include_directories(${product} PUBLIC ${source_dir}/XPlatform)
  target_link_libraries(${product} PUBLIC ${ARG_LIBRARIES})

  wendale_add_bundle(${product}_bundle
    NAME "${ARG_NAME}"
    SOURCES ${ARG_PLUGIN}
    LIBRARIES hostlayer_entry ${product}
    RESOURCES ${source_dir}/Resources/PluginProperties.xml "${source_dir}/Resources/${ARG_NAME}.wdesc.xml"
      ${ARG_RESOURCES})

  set(definitions
    ${upper}_PROPERTIES="${source_dir}/Resources/PluginProperties.xml"
    ${upper}_RESOURCES_DIR="$<TARGET_PROPERTY:${product}_bundle,WENDALE_BUNDLE_DIR>/Contents/Resources"
    ${ARG_DEFINITIONS})
  set(libraries hostlayer_entry ${product} host_standin test_support ${ARG_TEST_LIBRARIES})

  if(ARG_TESTS)
    wendale_add_test(${product}_tests LABEL ${label} SOURCES ${ARG_TESTS} ${ARG_PLUGIN} LIBRARIES ${libraries})
    wendale_product_program(${product}_tests Tests)
  endif()
  if(ARG_ONSCREEN_TESTS)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
    wendale_add_test(${product}_onscreen_tests LABEL ${label}
      SOURCES ${ARG_ONSCREEN_TESTS} ${ARG_PLUGIN}
      LIBRARIES ${libraries} filterhost_core platform_windowing_qt Qt6::Widgets Qt6::Test)
    wendale_product_program(${product}_onscreen_tests Tests)
    target_compile_definitions(${product}_onscreen_tests PRIVATE ARTEFACTS_DIR="${binary_dir}/Tests/artefacts")
  endif()
  if(ARG_BENCHMARKS AND WENDALE_BENCHMARKS)
    find_package(benchmark REQUIRED)
    add_executable(${product}_benchmarks ${ARG_BENCHMARKS} ${ARG_PLUGIN})
    target_link_libraries(${product}_benchmarks PRIVATE ${libraries} benchmark::benchmark)
    wendale_product_program(${product}_benchmarks Benchmarks)
  endif()
endfunction()

# A product's test program or benchmark: its folder, the definitions above, and
# the bundle built before it runs (the tests read its resources).
macro(wendale_product_program target folder)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${binary_dir}/${folder})
  target_compile_definitions(${target} PRIVATE ${definitions})
  target_include_directories(${target} PRIVATE ${source_dir}/Tests)
  add_dependencies(${target} ${product}_bundle)
endmacro()
