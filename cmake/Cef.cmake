# Provides the targets every deliverable builds on:
#   cef_headers        - the include root (include paths as "include/...")
#   libcef_dll_wrapper - CEF's wrapper library, compiled into each deliverable
#   libcef             - the CEF shared library
# from the stand-in, or from the CEF binary distribution at CEF_ROOT.

add_library(cef_headers INTERFACE)

if(CEF_ROOT)
  message(STATUS "Building against the CEF distribution at ${CEF_ROOT}")
  target_include_directories(cef_headers SYSTEM INTERFACE "${CEF_ROOT}")

  file(GLOB_RECURSE CEF_WRAPPER_SOURCES CONFIGURE_DEPENDS
       "${CEF_ROOT}/libcef_dll/*.cc")
  add_library(libcef_dll_wrapper STATIC ${CEF_WRAPPER_SOURCES})
  target_compile_definitions(libcef_dll_wrapper PRIVATE WRAPPING_CEF_SHARED)
  target_compile_options(libcef_dll_wrapper PRIVATE -w)

  add_library(libcef SHARED IMPORTED GLOBAL)
  set_target_properties(libcef PROPERTIES
    IMPORTED_LOCATION "${CEF_ROOT}/Release/libcef.so"
    IMPORTED_NO_SONAME OFF)

  # The distribution's binaries and resources belong next to ours.
  file(GLOB CEF_RUNTIME_FILES "${CEF_ROOT}/Release/*" "${CEF_ROOT}/Resources/*")
  file(COPY ${CEF_RUNTIME_FILES} DESTINATION "${ONDREL_OUTPUT_DIR}")
else()
  add_subdirectory(cef-standin)
endif()

target_link_libraries(libcef_dll_wrapper PUBLIC cef_headers)
set_target_properties(libcef_dll_wrapper PROPERTIES OUTPUT_NAME cef_dll_wrapper)
