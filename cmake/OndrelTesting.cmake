# Test helpers. Test programs live outside the output folder and find the
# deliverables there.
find_package(GTest REQUIRED)
include(GoogleTest)

set(ONDREL_TEST_DIR "${CMAKE_BINARY_DIR}/tests")

# ondrel_add_gtest(NAME SOURCES ... LIBRARIES ...): each test case runs in a
# process of its own, since CEF starts only once per process.
function(ondrel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/testing")
  target_compile_definitions(${name} PRIVATE
    ONDREL_OUTPUT_DIR="${ONDREL_OUTPUT_DIR}")
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${ONDREL_TEST_DIR}"
    INSTALL_RPATH "${ONDREL_OUTPUT_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${ONDREL_TEST_DIR}"
    PROPERTIES TIMEOUT 120
    DISCOVERY_TIMEOUT 30)
endfunction()
