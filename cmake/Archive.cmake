# The archiver stand-ins: pkzip and pkunzip take the DOS command lines the
# archive commands build and carry them out with Info-ZIP's zip and unzip.
# The program search finds them as PKZIP.EXE and PKUNZIP.EXE among the
# helpers, unless the user has programs of those names on PATH.
foreach(_standin pkzip pkunzip)
    zm_helper(${_standin} archive ${CMAKE_SOURCE_DIR}/archive/standins/standin.cpp)
endforeach()

# The archive tests run the stand-ins for real.
function(zm_archive_test_deps)
    if(TARGET test_archive)
        add_dependencies(test_archive pkzip pkunzip)
    endif()
endfunction()
cmake_language(DEFER CALL zm_archive_test_deps)
