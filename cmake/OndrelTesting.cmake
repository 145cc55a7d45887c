# Test helpers. Test programs live outside the output folder and find the
# deliverables there.
find_package(GTest REQUIRED)
include(GoogleTest)

set(ONDREL_TEST_DIR "${CMAKE_BINARY_DIR}/tests")

# ondrel_add_gtest(NAME SOURCES ... LIBRARIES ...): each test case runs in a
# process of its own, since CEF starts only once per process.
function(ondrel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;ENVIRONMENT" ${ARGN})
  if(ONDREL_SANITIZE STREQUAL "thread")
    list(APPEND ARG_ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/tsan.supp")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/testing")
  target_compile_definitions(${name} PRIVATE
    ONDREL_OUTPUT_DIR="${ONDREL_OUTPUT_DIR}"
    ONDREL_SANITIZED=$<BOOL:${ONDREL_SANITIZE}>)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${ONDREL_TEST_DIR}"
    INSTALL_RPATH "${ONDREL_OUTPUT_DIR}")
  # The stand-in records what it saw only for tests.
  set(properties TIMEOUT 120 ENVIRONMENT_MODIFICATION STANDIN_PROBE=set:1)
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${ONDREL_TEST_DIR}"
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 30)
endfunction()

# JUnit 5 from Debian's junit5 package, run by its console launcher.
find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
include(UseJava)
find_jar(JUNIT_JUPITER_API_JAR NAMES junit-jupiter-api PATHS /usr/share/java REQUIRED)
find_jar(JUNIT_JUPITER_PARAMS_JAR NAMES junit-jupiter-params PATHS /usr/share/java REQUIRED)
find_jar(JUNIT_CONSOLE_JAR NAMES junit-platform-console-standalone PATHS /usr/share/java
  REQUIRED)
find_jar(APIGUARDIAN_JAR NAMES apiguardian-api PATHS /usr/share/java)

# ondrel_jvm_environment(VAR): the environment a JVM that loads the natives
# needs in this build, as VAR=value words for env(1), or "unsupported" where no
# JVM can load them. The JVM is not instrumented: the sanitizer's runtime has
# to come first, and the JVM's own SIGSEGV handling must stay its own. Only the
# JVM gets it, not the virtual display or the shell around it.
function(ondrel_jvm_environment var)
  set(environment "")
  if(ONDREL_SANITIZE STREQUAL "address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
      OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so
      OUTPUT_VARIABLE ubsan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(environment "LD_PRELOAD=${asan_runtime}:${ubsan_runtime}"
      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:allow_user_segv_handler=1")
  elseif(ONDREL_SANITIZE STREQUAL "thread")
    set(environment "unsupported")  # ThreadSanitizer cannot run inside an uninstrumented JVM.
  endif()
  set(${var} "${environment}" PARENT_SCOPE)
endfunction()

# ondrel_add_junit(NAME SOURCES ... CLASSES ... [WINDOW_CLASSES ...]
#                  [HIDPI_CLASSES ...]): one JVM per test class, since CEF
# starts only once per process. WINDOW_CLASSES run in a virtual X display;
# HIDPI_CLASSES run there a second time with a scale factor of 2.
function(ondrel_add_junit name)
  cmake_parse_arguments(ARG "" "" "SOURCES;CLASSES;WINDOW_CLASSES;HIDPI_CLASSES" ${ARGN})
  add_jar(${name}
    SOURCES ${ARG_SOURCES}
    INCLUDE_JARS ondrel_java "${JUNIT_JUPITER_API_JAR}" "${JUNIT_JUPITER_PARAMS_JAR}" ${APIGUARDIAN_JAR} ${ONDREL_JAVAFX_JARS}
    OUTPUT_DIR "${ONDREL_TEST_DIR}")
  get_target_property(test_jar ${name} JAR_FILE)
  get_target_property(ondrel_jar ondrel_java JAR_FILE)
  string(JOIN ":" class_path "${ondrel_jar}" "${test_jar}" ${ONDREL_JAVAFX_JARS})
  ondrel_jvm_environment(environment)
  if(environment STREQUAL "unsupported")
    return()
  endif()
  # A JVM still running after 150 s prints every thread's stack, then is
  # killed: a hang says where it hangs, well inside the test's timeout. Its
  # temporary folder is TMPDIR's, as every other program's of the test run.
  string(JOIN " " environment_words ${environment})
  set(java timeout --signal=QUIT --kill-after=20 150 sh -c
    "exec env STANDIN_PROBE=1 ${environment_words} '${Java_JAVA_EXECUTABLE}' -Djava.io.tmpdir=\"\${TMPDIR:-/tmp}\" \"\$@\"" java
    "-Dondrel.outputDir=${ONDREL_OUTPUT_DIR}"
    "-Dondrel.testClassPath=${class_path}" "-Dondrel.artifactJar=${ONDREL_ARTIFACT_JAR}" "-Dondrel.sanitizer=${ONDREL_SANITIZE}")
  set(launcher -jar "${JUNIT_CONSOLE_JAR}" --disable-banner --disable-ansi-colors
    --fail-if-no-tests --details=tree --class-path "${class_path}")
  # No session bus: GTK would fork to launch one while other threads run,
  # and under a sanitizer's runtime such a child can hang its parent. No
  # key repeat: on a busy machine a robot's key held past the repeat delay
  # would type twice.
  set(display xvfb-run -a -s "-screen 0 1600x1200x24 -r" env DBUS_SESSION_BUS_ADDRESS=disabled:)
  set(hidpi -Dsun.java2d.uiScale=2 -Dglass.gtk.uiScale=2 -Dondrel.expectScale=2)
  foreach(class ${ARG_CLASSES} ${ARG_WINDOW_CLASSES} ${ARG_HIDPI_CLASSES})
    set(prefix "")
    if(class IN_LIST ARG_WINDOW_CLASSES OR class IN_LIST ARG_HIDPI_CLASSES)
      set(prefix ${display})
    endif()
    add_test(NAME ${class}
      COMMAND ${prefix} ${java} ${launcher} --select-class "${class}"
      WORKING_DIRECTORY "${ONDREL_TEST_DIR}")
    set_tests_properties(${class} PROPERTIES TIMEOUT 180)
    if(prefix)
      # Robots and windows of two display tests at once have lost a page's
      # dialog: one at a time.
      set_tests_properties(${class} PROPERTIES RESOURCE_LOCK display)
    endif()
    if(class IN_LIST ARG_HIDPI_CLASSES)
      add_test(NAME ${class}.hidpi
        COMMAND ${display} ${java} ${hidpi} ${launcher} --select-class "${class}"
        WORKING_DIRECTORY "${ONDREL_TEST_DIR}")
      set_tests_properties(${class}.hidpi PROPERTIES TIMEOUT 180 RESOURCE_LOCK display)
    endif()
  endforeach()
endfunction()
