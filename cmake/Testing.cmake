# wendale_add_test(<name> LABEL <area> SOURCES <files...> LIBRARIES <targets...>)
# Builds one GoogleTest executable and registers its tests with ctest under the area label.
# Targets are named in lower case with underscores (area_tests, name_bundle), as
# the libraries are.
find_package(GTest REQUIRED)
include(GoogleTest)

function(wendale_add_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL}
    TEST_PREFIX "${ARG_LABEL}.")
endfunction()
