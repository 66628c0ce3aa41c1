# cmake -DTABLES_PROGRAM=... -DPAGE=editor.html -DVERSION=... -DOUTPUT=... -P inline-editor-tables.cmake
# Writes the page with the tables that TABLES_PROGRAM prints in place of
# its one @EDITOR_TABLES@, the version in place of @HATKEYS_VERSION@, and
# then, in its Content-Security-Policy, the SHA-256 of its one script that
# runs in place of @EDITOR_SCRIPT_HASH@: the page runs that script and no
# other.

# The base64 of the bytes that `hex` spells, into `out`.
function(hex_to_base64 hex out)
    set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    string(LENGTH "${hex}" length)
    set(text "")
    set(at 0)
    while(at LESS length)
        # Three bytes at a time, the last group padded with zero bytes.
        string(SUBSTRING "${hex}" ${at} 6 group)
        string(LENGTH "${group}" digits)
        math(EXPR value "(0x${group}) << (4 * (6 - ${digits}))")
        math(EXPR shown "${digits} / 2 + 1")
        foreach(shift 18 12 6 0)
            if(shown GREATER 0)
                math(EXPR index "(${value} >> ${shift}) & 63")
                string(SUBSTRING "${alphabet}" ${index} 1 letter)
                string(APPEND text "${letter}")
            else()
                string(APPEND text "=")
            endif()
            math(EXPR shown "${shown} - 1")
        endforeach()
        math(EXPR at "${at} + 6")
    endwhile()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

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
# The script that runs is the page's one <script> without a type; the
# tables' <script type="application/json"> is data, which runs nothing.
string(FIND "${page}" "<script>" script_tag)
string(FIND "${page}" "<script>" last_script_tag REVERSE)
if(script_tag EQUAL -1 OR NOT script_tag EQUAL last_script_tag)
    message(FATAL_ERROR "${PAGE} must hold one <script>")
endif()
math(EXPR script_start "${script_tag} + 8")
string(SUBSTRING "${page}" ${script_start} -1 script)
string(FIND "${script}" "</script>" script_length)
string(SUBSTRING "${script}" 0 ${script_length} script)
string(SHA256 script_hash "${script}")
hex_to_base64(${script_hash} script_hash)
string(REPLACE "@EDITOR_SCRIPT_HASH@" "sha256-${script_hash}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
