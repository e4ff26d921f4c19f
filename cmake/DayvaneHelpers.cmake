# dayvane_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [GTEST] [GUI] [TOOLS])
#
# One test executable per area. Every test runs with its own scratch home, so
# no test can read or write the user's real home, registry or autostart
# folder, and GUI tests run on the offscreen platform. The locale names no
# language, so the programs speak the texts as written (Chinese) whatever the
# developer's own locale; a test of another language asks for it.
#
# Each test gets CTest labels from its flags, so one layer runs on its own
# (ctest -L core): GUI tests (widgets, windows) are labelled "gui", tests that
# run one of the command-line programs (TOOLS) "tools", tests that run a real
# file-sync engine (SYNC) "sync" as well, and the rest, which drive the
# UI-free libraries in-process, "core".
function(dayvane_add_test)
  cmake_parse_arguments(T "GTEST;GUI;TOOLS;SYNC" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Core Qt6::Test)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  if(T_GTEST)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gmock)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    DAYVANE_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    DAYVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(home ${CMAKE_BINARY_DIR}/testhome/${T_NAME})
  file(MAKE_DIRECTORY ${home})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(labels)
  if(T_GUI)
    list(APPEND labels gui)
  endif()
  if(T_TOOLS)
    list(APPEND labels tools)
  endif()
  if(T_SYNC)
    list(APPEND labels sync)
  endif()
  if(NOT labels)
    set(labels core)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${labels}"
    ENVIRONMENT "LC_ALL=C.UTF-8;LANGUAGE=;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_RUNTIME_DIR=${home}/run;DAYVANE_REGISTRY_DIR=${home}/registry;DAYVANE_DIR=${home}/appdir;QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endfunction()
