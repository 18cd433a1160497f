# Installs the build into an empty prefix and checks that the program, its
# desktop entry and its icons land where desktops look for them.
# Usage: cmake -DBUILD_DIR=... -DPREFIX=... [-DVALIDATE=desktop-file-validate] -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(entry "${PREFIX}/share/applications/loggerview.desktop")
foreach(path bin/loggerview share/applications/loggerview.desktop
             share/icons/hicolor/scalable/apps/loggerview.svg)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()
execute_process(COMMAND test -x "${PREFIX}/bin/loggerview" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "bin/loggerview is not executable")
endif()

# Each NxN folder holds a PNG of N x N pixels (width and height stand
# big-endian at bytes 16 to 23).
foreach(size 16 32 48 64 128 256)
    set(png "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/loggerview.png")
    if(NOT EXISTS "${png}")
        message(FATAL_ERROR "not installed: ${png}")
    endif()
    file(READ "${png}" header HEX OFFSET 16 LIMIT 8)
    math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "" expected "${expected}")
    string(LENGTH "${expected}" digits)
    math(EXPR padding "8 - ${digits}")
    string(REPEAT "0" ${padding} zeros)
    if(NOT header STREQUAL "${zeros}${expected}${zeros}${expected}")
        message(FATAL_ERROR "${png} is not ${size}x${size} pixels (header ${header})")
    endif()
endforeach()

# The entry starts the installed program by name and names the installed icon.
file(STRINGS "${entry}" lines)
foreach(wanted "Exec=loggerview" "Icon=loggerview" "Type=Application" "Name[de]=Logger-Auswertung")
    list(FIND lines "${wanted}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "${entry} lacks the line ${wanted}")
    endif()
endforeach()

# Hints count too: an entry in two main categories shows twice in some menus.
if(VALIDATE)
    execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT result EQUAL 0 OR NOT said STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate on ${entry}:\n${said}")
    endif()
endif()
