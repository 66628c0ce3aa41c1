# The profile editor, editor.html: the page of editor/ with the program's
# own tables inlined (the keys of a profile, the sectors, the key names, the
# reader's messages), printed by editor_tables from the reader and the key
# table. A build for another machine (MinGW-w64 on Linux) builds that
# program for the builder from the same sources (editor/host/).
if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(editor_tables_program ${PROJECT_BINARY_DIR}/editor-tables/editor_tables${CMAKE_HOST_EXECUTABLE_SUFFIX})
    ExternalProject_Add(editor_tables_host
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/editor/host
        BINARY_DIR ${PROJECT_BINARY_DIR}/editor-tables
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${editor_tables_program})
    set(editor_tables_depends editor_tables_host ${editor_tables_program})
else()
    add_subdirectory(editor/host ${PROJECT_BINARY_DIR}/editor-tables)
    set(editor_tables_program $<TARGET_FILE:editor_tables>)
    set(editor_tables_depends editor_tables)
endif()

set(editor_page ${PROJECT_BINARY_DIR}/editor.html)
add_custom_command(OUTPUT ${editor_page}
    COMMAND ${CMAKE_COMMAND} -DTABLES_PROGRAM=${editor_tables_program} -DPAGE=${PROJECT_SOURCE_DIR}/editor/editor.html
            -DVERSION=${PROJECT_VERSION} -DOUTPUT=${editor_page} -P ${PROJECT_SOURCE_DIR}/cmake/inline-editor-tables.cmake
    DEPENDS ${editor_tables_depends} ${PROJECT_SOURCE_DIR}/editor/editor.html
            ${PROJECT_SOURCE_DIR}/cmake/inline-editor-tables.cmake
    COMMENT "Inlining the program's tables into editor.html"
    VERBATIM)
add_custom_target(editor_page ALL DEPENDS ${editor_page})
