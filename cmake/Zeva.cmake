# Project-wide helpers for targets and tests.

# Warnings are errors in our own code.
function(zeva_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Code that computes prices, indicators, networks, genetic steps or simulations gives the
# same numbers on every machine and at every optimisation level.
function(zeva_engine_flags target)
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# One test program per folder: every tests/*Test.cpp beside the code, discovered by CTest.
#   zeva_add_tests(NAME <exe> LIBS <libs...> [ENVIRONMENT <VAR=value...>] [SOURCES <extra...>])
function(zeva_add_tests)
    if(NOT ZEVA_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "NAME" "LIBS;ENVIRONMENT;SOURCES" ${ARGN})
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*Test.cpp)
    if(NOT _tests)
        return()
    endif()
    add_executable(${T_NAME} ${_tests} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_compile_definitions(${T_NAME} PRIVATE
        ZEVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ZEVA_SHARED_TESTDATA="${CMAKE_SOURCE_DIR}/../shared/testdata"
        ZEVA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    zeva_warnings(${T_NAME})
    gtest_discover_tests(${T_NAME}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "LC_ALL=C;${T_ENVIRONMENT}")
endfunction()

# A ctest entry that runs part of a test program under its own environment, e.g. a time zone:
#   zeva_add_test_run(NAME <ctest name> EXE <exe> FILTER <gtest filter> ENVIRONMENT <VAR=value...>)
function(zeva_add_test_run)
    if(NOT ZEVA_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "NAME;EXE;FILTER" "ENVIRONMENT" ${ARGN})
    add_test(NAME ${T_NAME} COMMAND ${T_EXE} --gtest_filter=${T_FILTER})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "LC_ALL=C;${T_ENVIRONMENT}")
endfunction()
