# cmake -DTABLES_PROGRAM=... -DPAGE=editor.html -DVERSION=... -DOUTPUT=... -P inline-editor-tables.cmake
# Writes the page with the tables that TABLES_PROGRAM prints in place of
# its one @EDITOR_TABLES@, and the version in place of @HATKEYS_VERSION@.
execute_process(COMMAND ${TABLES_PROGRAM} OUTPUT_VARIABLE tables RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TABLES_PROGRAM} failed (${status}): no editor.html")
endif()
file(READ ${PAGE} page)
string(FIND "${page}" "@EDITOR_TABLES@" first)
string(FIND "${page}" "@EDITOR_TABLES@" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${PAGE} must hold @EDITOR_TABLES@ once")
endif()
string(REPLACE "@EDITOR_TABLES@" "${tables}" page "${page}")
string(REPLACE "@HATKEYS_VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
