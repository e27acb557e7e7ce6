# Helpers shared by every folder of the tree.

# The environment every test runs in: where the shared material, the
# libraries and the programs are, and the sanitizer settings.
set(HUBDESK_TEST_ENV
    "HUBDESK_SHARED_DIR=${HUBDESK_SHARED_DIR}"
    "HUBDESK_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    "HUBDESK_BINARY_DIR=${CMAKE_BINARY_DIR}"
    "HUBDESK_LIBDIR=${CMAKE_BINARY_DIR}/lib"
    "HUBDESK_BINDIR=${CMAKE_BINARY_DIR}/bin"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
)

# hubdesk_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV K=V ...]
#               [TIMEOUT seconds] [LABELS ...])
# A GoogleTest program whose cases are registered with CTest one by one.
function(hubdesk_gtest NAME)
    if(NOT HUBDESK_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${NAME} ${T_SOURCES})
    target_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # The discovered cases lose all but the first entry of a list-valued
    # ENVIRONMENT property, so the environment is set by running each case
    # (and the discovery) through env(1) instead.
    set_target_properties(${NAME} PROPERTIES
        CROSSCOMPILING_EMULATOR "/usr/bin/env;${HUBDESK_TEST_ENV};${T_ENV}")
    gtest_discover_tests(${NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES
            TIMEOUT ${T_TIMEOUT}
            LABELS "${T_LABELS}")
endfunction()

# hubdesk_test_command(NAME COMMAND ... [ENV K=V ...] [TIMEOUT s])
# A test that runs a command (a script or a program) rather than GoogleTest.
function(hubdesk_test_command NAME)
    if(NOT HUBDESK_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "TIMEOUT;WORKING_DIRECTORY" "COMMAND;ENV;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    if(NOT T_WORKING_DIRECTORY)
        set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    add_test(NAME ${NAME} COMMAND ${T_COMMAND} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
    set_tests_properties(${NAME} PROPERTIES
        ENVIRONMENT "${HUBDESK_TEST_ENV};${T_ENV}"
        TIMEOUT ${T_TIMEOUT}
        LABELS "${T_LABELS}")
endfunction()

# hubdesk_benchmark(NAME SOURCES ... LIBS ...)
# A Google Benchmark program, built only in the benchmark tree.
function(hubdesk_benchmark NAME)
    if(NOT HUBDESK_BENCH)
        return()
    endif()
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${NAME} ${B_SOURCES})
    target_link_libraries(${NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
    set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# hubdesk_add_resources(target script.rc): compiles the resource script at
# build time into the target (a library or a program), whose module then
# finds them through its instance handle. PNG files and other files the
# script names are dependencies, as are the files it includes.
function(hubdesk_add_resources target script)
    get_filename_component(_script ${script} ABSOLUTE)
    get_filename_component(_stem ${script} NAME_WE)
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${_stem}_res.cpp)
    add_custom_command(
        OUTPUT ${_out}
        COMMAND hubrc ${_script} ${_out} -I ${CMAKE_CURRENT_SOURCE_DIR} -d ${_out}.d
        DEPENDS hubrc ${_script}
        DEPFILE ${_out}.d
        COMMENT "Compiling resources ${script}"
        VERBATIM)
    target_sources(${target} PRIVATE ${_out})
    target_link_libraries(${target} PRIVATE hubwin)
endfunction()

# hubdesk_win_module(target): a shared library that LoadLibrary("NAME.DLL")
# finds: <build>/lib/name.so, the target name lower-cased, no "lib" prefix.
function(hubdesk_win_module target)
    string(TOLOWER ${target} _name)
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${_name} SUFFIX ".so")
endfunction()
