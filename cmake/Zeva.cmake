# Project-wide helpers for targets and tests.

# Warnings are errors in our own code; CI keeps them so. A compiler whose warnings the tree has
# not met yet can build it with -DZEVA_WERROR=OFF.
option(ZEVA_WERROR "Treat warnings in our own code as errors" ON)
function(zeva_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ZEVA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Code that computes prices, indicators, networks, genetic steps or simulations gives the
# same numbers on every machine and at every optimisation level.
function(zeva_engine_flags target)
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()

# Sources that compile on their own in a batched build: each defines, in its anonymous namespace,
# a name another source of its target defines too.
#   zeva_unity_apart(<source...>)   (paths relative to the calling folder)
function(zeva_unity_apart)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

option(ZEVA_TEST_PCH "Precompile GoogleTest's headers for the test programs" ON)
# Unoptimised: the tests' own code compiles in about two thirds of its time at -O1, and the tests run
# about as fast, since the code under test keeps its library's flags.
set(ZEVA_TEST_CXX_FLAGS "-O0 -g1" CACHE STRING "Compiler flags of the test programs' own code outside a Debug build")

# The flags of the test programs' own code outside a Debug build (the code under test keeps its
# library's flags).
function(zeva_test_code_flags target)
    if(ZEVA_TEST_CXX_FLAGS)
        separate_arguments(_test_flags UNIX_COMMAND "${ZEVA_TEST_CXX_FLAGS}")
        target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:${_test_flags}>)
    endif()
    if(ZEVA_TEST_PCH)
        # Position-independent as a library, as Qt makes the programs that use it: one precompiled
        # header then serves every program.
        target_compile_options(${target} PRIVATE -fPIC)
        # Through a precompiled header g++ 12 no longer treats the standard library's inlined
        # string copies as system code, and reports its known false bounds and overflows there.
        # A precompiled header the compiler cannot take fails the build rather than slowing it.
        target_compile_options(${target} PRIVATE
            $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-array-bounds -Wno-stringop-overflow>
            $<$<CXX_COMPILER_ID:GNU>:-Winvalid-pch>)
    endif()
endfunction()

# CI's sanitizer stage builds this target and runs the tests labelled "sanitizer": the core
# libraries' test programs, the fuzz replays, and the programs marked SANITIZER_STAGE.
if(ZEVA_TESTS AND NOT TARGET sanitizer_stage)
    add_custom_target(sanitizer_stage)
endif()

# One test program per folder: every tests/*Test.cpp beside the code.
#   zeva_add_tests(NAME <exe> LIBS <libs...> [ENVIRONMENT <VAR=value...>] [SOURCES <extra...>]
#                  [SHARDS <n>] [SANITIZER_STAGE])
# Each program runs all its cases in one process, or in SHARDS processes that split them between
# them (GoogleTest's sharding), each a CTest entry <exe> or <exe>_<i>of<n>: a process start loads Qt,
# the settings store and the XDG folders, which costs more than most cases. A failing case is named
# in the entry's output with what it printed.
# DIRECTORY <dir> takes the *Test.cpp of another folder than tests/ (a second program beside it),
# or of several: a pattern such as */tests gathers every room's tests into one program.
function(zeva_add_tests)
    if(NOT ZEVA_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "SANITIZER_STAGE" "NAME;DIRECTORY;SHARDS" "LIBS;ENVIRONMENT;SOURCES" ${ARGN})
    if(NOT T_DIRECTORY)
        set(T_DIRECTORY tests)
    endif()
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${T_DIRECTORY}/*Test.cpp)
    if(NOT _tests)
        return()
    endif()
    # Every test program runs on a settings store and XDG folders of its own.
    if(NOT TARGET zeva_hermetic_tests)
        add_library(zeva_hermetic_tests OBJECT ${CMAKE_SOURCE_DIR}/platform/core/tests/HermeticTestEnvironment.cpp)
        target_include_directories(zeva_hermetic_tests PRIVATE ${CMAKE_SOURCE_DIR})
        target_link_libraries(zeva_hermetic_tests PRIVATE GTest::gtest GTest::gmock)
        zeva_warnings(zeva_hermetic_tests)
        zeva_test_code_flags(zeva_hermetic_tests)
        if(ZEVA_TEST_PCH)
            # GoogleTest's headers are precompiled once, here, for every test program, with the
            # programs' own flags, which a precompiled header must match. The C file gives the
            # programs' C sources (version notes) their share: the standard definitions.
            set(_c ${CMAKE_BINARY_DIR}/zeva_hermetic_tests_c.c)
            file(CONFIGURE OUTPUT ${_c} CONTENT "/* The test programs' C sources share this precompiled header. */\n")
            target_sources(zeva_hermetic_tests PRIVATE ${_c})
            target_precompile_headers(zeva_hermetic_tests PRIVATE
                "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>" "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>"
                "$<$<COMPILE_LANGUAGE:C>:<stddef.h$<ANGLE-R>>")
        endif()
    endif()
    add_executable(${T_NAME} ${_tests} ${T_SOURCES})
    # Batched like the libraries: the test sources share their heavy headers. A source whose
    # anonymous namespace repeats a sibling's name is kept apart (zeva_unity_apart).
    set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD ${ZEVA_UNITY})
    # A fixture in a source's anonymous namespace is the base of its tests' classes; batched, the
    # source is an included file, which is all this warning of g++ looks at.
    target_compile_options(${T_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    target_link_libraries(${T_NAME} PRIVATE zeva_hermetic_tests ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
        Threads::Threads)
    target_compile_definitions(${T_NAME} PRIVATE
        ZEVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ZEVA_TESTDATA="${CMAKE_SOURCE_DIR}/testdata"
        ZEVA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    zeva_warnings(${T_NAME})
    if(T_SANITIZER_STAGE)
        add_dependencies(sanitizer_stage ${T_NAME})
    endif()
    # Test programs are most of the tree's compile time: GoogleTest comes precompiled, once.
    if(ZEVA_TEST_PCH)
        target_precompile_headers(${T_NAME} REUSE_FROM zeva_hermetic_tests)
    endif()
    zeva_test_code_flags(${T_NAME})
    # Linked at a fixed address, each of the many test processes starts without relocating itself
    # (a sanitizer build has over a million relocations per program).
    target_link_options(${T_NAME} PRIVATE -no-pie)
    if(ZEVA_SANITIZE OR NOT T_SHARDS)
        # Under the sanitizers a process takes about a second to start and to check for leaks, so
        # the program runs in one process there whatever its shards: the leak check covers all.
        set(T_SHARDS 1)
    endif()
    if(T_SHARDS EQUAL 1)
        add_test(NAME ${T_NAME} COMMAND env LC_ALL=C ${T_ENVIRONMENT} $<TARGET_FILE:${T_NAME}> --gtest_brief=1)
        set(_entries ${T_NAME})
    else()
        set(_entries)
        math(EXPR _last "${T_SHARDS} - 1")
        foreach(_i RANGE ${_last})
            math(EXPR _n "${_i} + 1")
            set(_entry ${T_NAME}_${_n}of${T_SHARDS})
            add_test(NAME ${_entry} COMMAND env LC_ALL=C ${T_ENVIRONMENT} GTEST_TOTAL_SHARDS=${T_SHARDS}
                GTEST_SHARD_INDEX=${_i} $<TARGET_FILE:${T_NAME}> --gtest_brief=1)
            list(APPEND _entries ${_entry})
        endforeach()
    endif()
    # An empty shard or a program that lost its cases would pass without checking anything.
    set_tests_properties(${_entries} PROPERTIES FAIL_REGULAR_EXPRESSION "\\[==========\\] 0 tests from")
    if(T_SANITIZER_STAGE)
        set_tests_properties(${_entries} PROPERTIES LABELS sanitizer)
    endif()
endfunction()

# A ctest entry that runs part of a test program under its own environment, e.g. a time zone:
#   zeva_add_test_run(NAME <ctest name> EXE <exe> FILTER <gtest filter> ENVIRONMENT <VAR=value...>)
function(zeva_add_test_run)
    if(NOT ZEVA_TESTS)
        return()
    endif()
    cmake_parse_arguments(T "" "NAME;EXE;FILTER" "ENVIRONMENT" ${ARGN})
    add_test(NAME ${T_NAME} COMMAND ${T_EXE} --gtest_filter=${T_FILTER})
    # A filter that selects nothing would pass without checking anything.
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "LC_ALL=C;${T_ENVIRONMENT}"
        FAIL_REGULAR_EXPRESSION "Running 0 tests from")
endfunction()

# Version information that can be read from the file without running it: an ELF note (owner
# "ZEVA", type 1) with major, minor and build as 32-bit numbers and the display name.
#   zeva_version_note(<target> VERSION <major.minor.build> DISPLAY_NAME "<text>")
function(zeva_version_note target)
    cmake_parse_arguments(V "" "VERSION;DISPLAY_NAME" "" ${ARGN})
    if(NOT V_VERSION MATCHES "^([0-9]+)\\.([0-9]+)(\\.([0-9]+))?$")
        message(FATAL_ERROR "zeva_version_note(${target}): VERSION must be major.minor[.build], not '${V_VERSION}'")
    endif()
    set(_major ${CMAKE_MATCH_1})
    set(_minor ${CMAKE_MATCH_2})
    # Quoted: an empty match would otherwise unset the variable, and the note would end ", ".
    set(_build "${CMAKE_MATCH_4}")
    if(_build STREQUAL "")
        set(_build 0)
    endif()
    # The name goes in as bytes, so no text needs quoting in the assembler.
    string(HEX "${V_DISPLAY_NAME}" _hex)
    string(LENGTH "${_hex}" _hexlen)
    math(EXPR _namelen "${_hexlen} / 2")
    math(EXPR _descsz "12 + ${_namelen} + 1")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
    set(_bytes "${_bytes}0x00")
    set(_src ${CMAKE_CURRENT_BINARY_DIR}/zeva_version_note_${target}.c)
    file(CONFIGURE OUTPUT ${_src} CONTENT "/* Generated by zeva_version_note: version @_major@.@_minor@.@_build@ of @target@. */
__asm__(\"\\t.pushsection .note.zeva,\\\"a\\\",@note\\n\"
        \"\\t.balign 4\\n\"
        \"\\t.long 5\\n\"
        \"\\t.long @_descsz@\\n\"
        \"\\t.long 1\\n\"
        \"\\t.asciz \\\"ZEVA\\\"\\n\"
        \"\\t.balign 4\\n\"
        \"\\t.long @_major@, @_minor@, @_build@\\n\"
        \"\\t.byte @_bytes@\\n\"
        \"\\t.balign 4\\n\"
        \"\\t.popsection\\n\");
" @ONLY)
    target_sources(${target} PRIVATE ${_src})
endfunction()

# An in-process server: the static core library <name>_core (lower case) from SOURCES, which
# unit tests link, and the loadable module <Name>.so in ${ZEVA_MODULE_DIR} from MODULE_SOURCES,
# exporting only the six entry points of a server. Without MODULE_SOURCES only the core is built.
#   zeva_add_server(NAME <Name> SOURCES <...> MODULE_SOURCES <...> LIBS <...>
#                   VERSION <a.b.c> DISPLAY_NAME "<text>")
function(zeva_add_server)
    cmake_parse_arguments(S "" "NAME;VERSION;DISPLAY_NAME" "SOURCES;MODULE_SOURCES;LIBS" ${ARGN})
    if(NOT S_NAME OR (S_MODULE_SOURCES AND NOT S_VERSION))
        message(FATAL_ERROR "zeva_add_server needs NAME, and VERSION with MODULE_SOURCES")
    endif()
    string(TOLOWER "${S_NAME}" _lower)
    set(_core ${_lower}_core)
    if(S_SOURCES)
        add_library(${_core} STATIC ${S_SOURCES})
        target_link_libraries(${_core} PUBLIC qxcore ${S_LIBS})
        set_target_properties(${_core} PROPERTIES
            POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden
            C_VISIBILITY_PRESET hidden
            VISIBILITY_INLINES_HIDDEN ON)
        zeva_warnings(${_core})
    else()
        add_library(${_core} INTERFACE)
        target_link_libraries(${_core} INTERFACE qxcore ${S_LIBS})
    endif()
    if(NOT S_MODULE_SOURCES)
        return()
    endif()

    set(_map ${CMAKE_BINARY_DIR}/cmake/zeva_server_exports.map)
    file(CONFIGURE OUTPUT ${_map} CONTENT "{
    global:
        DllGetClassObject;
        DllCanUnloadNow;
        DllRegisterServer;
        DllUnregisterServer;
        Version;
        NiceName;
    local:
        *;
};
")
    add_library(${S_NAME} MODULE ${S_MODULE_SOURCES})
    target_link_libraries(${S_NAME} PRIVATE ${_core})
    set_target_properties(${S_NAME} PROPERTIES
        PREFIX ""
        SUFFIX ".so"
        OUTPUT_NAME ${S_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${ZEVA_MODULE_DIR}
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINK_DEPENDS ${_map})
    target_link_options(${S_NAME} PRIVATE "LINKER:--version-script=${_map}")
    zeva_warnings(${S_NAME})
    zeva_version_note(${S_NAME} VERSION ${S_VERSION} DISPLAY_NAME "${S_DISPLAY_NAME}")
endfunction()
