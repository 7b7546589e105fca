# Runs at install time, from install(CODE) in CMakeLists.txt, which sets the
# kakuta_* variables. The desktop entry names absolute paths, and CPack
# installs under /usr whatever the build's prefix, so it is written for the
# prefix being installed to.
foreach(dir bindir datadir gamedatadir)
    if(IS_ABSOLUTE "${kakuta_${dir}}")
        set(full_${dir} "${kakuta_${dir}}")
    else()
        set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${kakuta_${dir}}")
    endif()
endforeach()

# The Desktop Entry Specification's escapes for a value of type string.
function(kakuta_desktop_string value out)
    if(value MATCHES "\n|\r")
        message(FATAL_ERROR "a desktop entry cannot name a path with a line break: ${value}")
    endif()
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\t" "\\t" value "${value}")
    if(value MATCHES "^ ")
        string(REGEX REPLACE "^ " "\\\\s" value "${value}")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

# One argument of Exec: in double quotes if it holds a reserved character,
# with ", `, $ and \ escaped inside them; % doubled; then the string escapes
# on top, so that a backslash ends up written four times.
function(kakuta_desktop_exec_argument value out)
    # ";" is CMake's list separator, so it is looked for on its own.
    set(reserved " " "\t" "\"" "'" "\\" ">" "<" "~" "|" "&" "$" "*" "?" "#" "(" ")" "`")
    string(FIND "${value}" ";" semicolon)
    set(quote FALSE)
    if(NOT semicolon EQUAL -1)
        set(quote TRUE)
    endif()
    foreach(char IN LISTS reserved)
        string(FIND "${value}" "${char}" at)
        if(NOT at EQUAL -1)
            set(quote TRUE)
        endif()
    endforeach()
    if(quote)
        foreach(char "\\" "\"" "`" "$")
            string(REPLACE "${char}" "\\${char}" value "${value}")
        endforeach()
        set(value "\"${value}\"")
    endif()
    string(REPLACE "%" "%%" value "${value}")
    kakuta_desktop_string("${value}" value)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(KAKUTA_APP_ID "${kakuta_app_id}")
kakuta_desktop_exec_argument("${full_bindir}/kakuta" KAKUTA_EXEC)
kakuta_desktop_string("${full_gamedatadir}" KAKUTA_PATH)

# Written in a folder of its own outside the build folder: installs running
# side by side (the tests) must not share it, and one run with sudo must not
# leave the build folder a root-owned folder.
set(tmp /tmp)
if(DEFINED ENV{TMPDIR})
    set(tmp "$ENV{TMPDIR}")
endif()
string(RANDOM LENGTH 16 random)
string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}|${random}")
set(work "${tmp}/kakuta-desktop-${key}")
configure_file("${kakuta_template}" "${work}/${KAKUTA_APP_ID}.desktop" @ONLY)
file(INSTALL "${work}/${KAKUTA_APP_ID}.desktop" DESTINATION "${full_datadir}/applications")
file(REMOVE_RECURSE "${work}")
