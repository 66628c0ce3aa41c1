# What a Windows release of hatkeys holds: the version resource in the
# program, and the ZIP that `cmake --build <dir> --target package` makes.

# Version information from the project's version, for Explorer's Properties.
enable_language(RC)
set(hatkeys_rc_version "")
foreach(part MAJOR MINOR PATCH TWEAK)
    set(n "${PROJECT_VERSION_${part}}")
    if(n STREQUAL "")
        set(n 0)
    endif()
    list(APPEND hatkeys_rc_version ${n})
endforeach()
string(REPLACE ";" "," hatkeys_rc_version "${hatkeys_rc_version}")
configure_file(${PROJECT_SOURCE_DIR}/src/app/hatkeys.rc.in ${PROJECT_BINARY_DIR}/hatkeys.rc @ONLY)
target_sources(hatkeys PRIVATE ${PROJECT_BINARY_DIR}/hatkeys.rc)

# The ZIP holds exactly these (the README, the documents it links to and its
# one picture, the profile editor, the scripts that start hatkeys with a game
# and --watch), at
# its top, with no folder around them: Explorer's "Extract All" puts them
# straight into the folder the player names (the README's C:\Games\hatkeys),
# as the README's paths have them. Nothing else of the build tree goes in.
install(TARGETS hatkeys RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
# The profile editor, opened from the file itself by a double-click.
install(FILES ${editor_page} DESTINATION .)
# profiles\ is a folder that hatkeys can follow as it is (hatkeys --wait
# profiles): it holds the one profile without a program line. The other
# example stays beside it.
install(FILES ${PROJECT_SOURCE_DIR}/profiles/default.ini DESTINATION profiles)
install(FILES ${PROJECT_SOURCE_DIR}/examples/numpad.ini ${PROJECT_SOURCE_DIR}/examples/cockpit.ini DESTINATION examples)
# Starts hatkeys and a game together (the player puts the game's path in),
# and hatkeys --watch in a window that stays open.
install(FILES ${PROJECT_SOURCE_DIR}/windows/hatkeys-and-game.bat ${PROJECT_SOURCE_DIR}/windows/watch-the-stick.bat
        DESTINATION .)
# The README shows this picture and links to these documents; without them
# its image and its links are broken.
install(FILES ${PROJECT_SOURCE_DIR}/docs/hat-sectors.svg ${PROJECT_SOURCE_DIR}/docs/profile.md
              ${PROJECT_SOURCE_DIR}/docs/linux.md ${PROJECT_SOURCE_DIR}/docs/performance.md DESTINATION docs)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
else()
    set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME hatkeys)
set(CPACK_PACKAGE_VENDOR "the hatkeys developers")
set(CPACK_PACKAGE_FILE_NAME hatkeys-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
