# Provides the targets every deliverable builds on:
#   cef_headers        - the include root (include paths as "include/...")
#   libcef_dll_wrapper - CEF's wrapper library, compiled into each deliverable
#   libcef             - the CEF shared library
# from the stand-in, or from the CEF binary distribution at CEF_ROOT. Sets
# ONDREL_WITH_STANDIN, which the tests that need the stand-in ask.

set(CEF_API_VERSION "" CACHE STRING
  "The CEF API version to build for (CEF's own setting, such as 13401); empty for the headers' default")

add_library(cef_headers INTERFACE)
# The wrapper casts between CEF's C structs and its C++ objects: CEF builds it
# and its clients without strict aliasing, and so does everything here.
target_compile_options(cef_headers INTERFACE -fno-strict-aliasing)
if(CEF_API_VERSION)
  target_compile_definitions(cef_headers INTERFACE CEF_API_VERSION=${CEF_API_VERSION})
endif()

if(CEF_ROOT)
  set(ONDREL_WITH_STANDIN OFF)
  message(STATUS "Building against the CEF distribution at ${CEF_ROOT}")
  if(NOT EXISTS "${CEF_ROOT}/include/cef_version.h" AND NOT EXISTS "${CEF_ROOT}/include/cef_app.h")
    message(FATAL_ERROR "CEF_ROOT (${CEF_ROOT}) holds no CEF distribution: no include/cef_app.h")
  endif()
  # The distribution's binaries for this build type: Debug/ for Debug, else Release/.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(CEF_BINARY_DIR "${CEF_ROOT}/Debug")
  else()
    set(CEF_BINARY_DIR "${CEF_ROOT}/Release")
  endif()
  if(NOT EXISTS "${CEF_BINARY_DIR}/libcef.so")
    message(FATAL_ERROR "${CEF_BINARY_DIR}/libcef.so is missing")
  endif()
  target_include_directories(cef_headers SYSTEM INTERFACE "${CEF_ROOT}")

  file(GLOB_RECURSE CEF_WRAPPER_SOURCES CONFIGURE_DEPENDS "${CEF_ROOT}/libcef_dll/*.cc")
  add_library(libcef_dll_wrapper STATIC ${CEF_WRAPPER_SOURCES})
  target_compile_definitions(libcef_dll_wrapper PRIVATE WRAPPING_CEF_SHARED)
  # The distribution's code, built as CEF builds it: its warnings are not ours.
  target_compile_options(libcef_dll_wrapper PRIVATE -w)

  add_library(libcef SHARED IMPORTED GLOBAL)
  set_target_properties(libcef PROPERTIES
    IMPORTED_LOCATION "${CEF_BINARY_DIR}/libcef.so"
    IMPORTED_NO_SONAME OFF)

  # The distribution's binaries and resources belong next to ours; copied at
  # every build, so a changed distribution needs no fresh configure.
  add_custom_target(cef_runtime_files ALL
    COMMAND "${CMAKE_COMMAND}" -DFROM=${CEF_BINARY_DIR} -DTO=${ONDREL_OUTPUT_DIR}
            -P "${CMAKE_CURRENT_LIST_DIR}/CopyChanged.cmake"
    COMMAND "${CMAKE_COMMAND}" -DFROM=${CEF_ROOT}/Resources -DTO=${ONDREL_OUTPUT_DIR}
            -P "${CMAKE_CURRENT_LIST_DIR}/CopyChanged.cmake"
    COMMENT "Copying the CEF distribution's runtime files into ${ONDREL_OUTPUT_DIR}"
    VERBATIM)
  add_dependencies(libcef_dll_wrapper cef_runtime_files)
  # What the jar with natives carries besides the deliverables.
  set(ONDREL_CEF_RUNTIME_FOLDERS "${CEF_BINARY_DIR}" "${CEF_ROOT}/Resources")
else()
  set(ONDREL_WITH_STANDIN ON)
  add_subdirectory(cef-standin)
endif()

target_link_libraries(libcef_dll_wrapper PUBLIC cef_headers)
# Hidden: the wrapper is compiled into each deliverable and must not become
# part of what the shared runtime library exports.
set_target_properties(libcef_dll_wrapper PROPERTIES
  OUTPUT_NAME cef_dll_wrapper
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
