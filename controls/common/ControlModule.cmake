# A control module: <Name>.so of <Name>Ctrl.cpp (its core library <name>_core) and <Name>.cpp over
# the common code, its resources from <Name>.rc.in with the art program's bitmaps of the module
# (@ART@), and the test program <name>_tests of the folder's tests/.
#   zeva_add_control_module(NAME <Name> VERSION <a.b.c> DISPLAY_NAME "<text>")
function(zeva_add_control_module)
    cmake_parse_arguments(M "" "NAME;VERSION;DISPLAY_NAME" "" ${ARGN})
    if(NOT M_NAME OR NOT M_VERSION)
        message(FATAL_ERROR "zeva_add_control_module needs NAME and VERSION")
    endif()
    string(TOLOWER "${M_NAME}" _lower)
    zeva_add_server(NAME ${M_NAME} SOURCES ${M_NAME}Ctrl.cpp MODULE_SOURCES ${M_NAME}.cpp LIBS controls_common
                    VERSION ${M_VERSION} DISPLAY_NAME "${M_DISPLAY_NAME}")
    set(ART ${ZEVA_CONTROL_ART_DIR}/${M_NAME})
    configure_file(${M_NAME}.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.rc @ONLY)
    qxrc_add_resources(${M_NAME} ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.rc NAME ${_lower})
    add_dependencies(${M_NAME} controls_art_files)

    zeva_add_tests(NAME ${_lower}_tests LIBS ${_lower}_core
        SOURCES ${CMAKE_SOURCE_DIR}/platform/gui/tests/OffscreenApplication.cpp
        ENVIRONMENT QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96)
    if(TARGET ${_lower}_tests)
        # The module's resources (its property page) as the test program's own.
        qxrc_add_resources(${_lower}_tests ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.rc NAME ${_lower}_tests)
        add_dependencies(${_lower}_tests controls_art_files)
    endif()
endfunction()
