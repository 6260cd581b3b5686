# The viewer and the editor the Link submenu runs (found as ZMLIST.EXE and
# ZMED.BAT): they hand the file to the user's pager or editor.
foreach(_helper zmlist zmed)
    zm_helper(${_helper} core ${CMAKE_SOURCE_DIR}/core/standins/launch.cpp)
endforeach()

# Build trees from before the helpers had a directory of their own still
# hold copies beside the programs, where the program search would find those
# stale ones first.
foreach(_stale pkzip pkunzip zmlist zmed ZMPATH.CFG)
    file(REMOVE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${_stale})
endforeach()

# The work-directory setting: the programs' list and temporary files go to
# the work drive the DOS layer provides.
configure_file(core/ZMPATH.CFG ${ZM_HELPER_BUILD_DIR}/ZMPATH.CFG COPYONLY)
install(FILES core/ZMPATH.CFG DESTINATION ${ZM_HELPER_INSTALL_DIR})

# Tests that run the programs need the helpers beside them.
function(zm_helper_test_deps)
    foreach(_test test_helpers test_exec test_e2e_zelmar test_install)
        if(TARGET ${_test})
            add_dependencies(${_test} zmlist zmed)
        endif()
    endforeach()
    # The install test installs whatever the build has made.
    if(TARGET test_install)
        add_dependencies(test_install zelmar zmcfg zmdeldir zmfind pkzip pkunzip)
    endif()
endfunction()
cmake_language(DEFER CALL zm_helper_test_deps)
