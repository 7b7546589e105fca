# Runs at install time, from install(CODE) in CMakeLists.txt, which sets the
# kakuta_* variables. The desktop entry names absolute paths, and CPack
# installs under /usr whatever the build's prefix, so it is written for the
# prefix being installed to.
foreach(dir bindir datadir)
    if(IS_ABSOLUTE "${kakuta_${dir}}")
        set(full_${dir} "${kakuta_${dir}}")
    else()
        set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${kakuta_${dir}}")
    endif()
endforeach()
set(KAKUTA_APP_ID "${kakuta_app_id}")
set(KAKUTA_FULL_LAUNCHER "${full_bindir}/kakuta")
set(KAKUTA_FULL_DATA "${full_datadir}/kakuta")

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
