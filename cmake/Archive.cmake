# The archiver stand-ins: pkzip and pkunzip take the DOS command lines the
# archive commands build and carry them out with Info-ZIP's zip and unzip.
# They lie beside the programs in the build tree (the runtime output
# directory) and in PREFIX/bin once installed, where the program search
# finds PKZIP.EXE and PKUNZIP.EXE.
foreach(_standin pkzip pkunzip)
    add_executable(${_standin} ${CMAKE_SOURCE_DIR}/archive/standins/${_standin}.cpp
                              ${CMAKE_SOURCE_DIR}/archive/standins/standin.cpp)
    target_link_libraries(${_standin} PRIVATE zm_platform)
    target_include_directories(${_standin} PRIVATE ${CMAKE_SOURCE_DIR})
    install(TARGETS ${_standin} RUNTIME DESTINATION bin)
endforeach()

# The archive tests run the stand-ins for real.
function(zm_archive_test_deps)
    if(TARGET test_archive)
        add_dependencies(test_archive pkzip pkunzip)
    endif()
endfunction()
cmake_language(DEFER CALL zm_archive_test_deps)
