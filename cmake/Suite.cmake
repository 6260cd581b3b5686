# The layout, the same in the build tree and once installed: the four
# programs in bin/, the helpers they run or read (archiver stand-ins, viewer,
# editor, ZMPATH.CFG) in libexec/zelmar/, which the program search looks at
# after PATH, so that a user's own programs of those names win and ours do
# not shadow his on PATH.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set(ZM_HELPER_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zelmar)
set(ZM_HELPER_BUILD_DIR ${CMAKE_BINARY_DIR}/${ZM_HELPER_INSTALL_DIR})
file(RELATIVE_PATH ZM_HELPER_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/zelmar)

# Installed programs are copies without debug information, made after each
# link. They are installed as plain program files, so that `cmake --install
# --strip` leaves them alone: zelmar's defaults block, appended after the
# stripping, would not survive another strip.
set(ZM_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
file(MAKE_DIRECTORY ${ZM_STAGE_DIR})

function(zm_install_program target destination)
    set(_staged ${ZM_STAGE_DIR}/${target})
    if(CMAKE_STRIP)
        set(_make ${CMAKE_STRIP} -o ${_staged} $<TARGET_FILE:${target}>)
    else()
        set(_make ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${_staged})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD COMMAND ${_make} VERBATIM)
    install(PROGRAMS ${_staged} DESTINATION ${destination})
endfunction()

# One library per folder: every .cpp below the folder except its main.cpp,
# which is the entry of the program the folder carries (if any).
function(zm_library name)
    file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
    list(FILTER _src EXCLUDE REGEX "/${name}/main\\.cpp$")
    # Stand-ins for outside programs are programs of their own.
    list(FILTER _src EXCLUDE REGEX "/${name}/standins/")
    if(_src)
        add_library(zm_${name} STATIC ${_src})
        set(_scope PUBLIC)
    else()
        add_library(zm_${name} INTERFACE)
        set(_scope INTERFACE)
    endif()
    target_include_directories(zm_${name} ${_scope} ${CMAKE_SOURCE_DIR})
    foreach(dep ${ARGN})
        target_link_libraries(zm_${name} ${_scope} zm_${dep})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY ZM_LIBRARIES zm_${name})
endfunction()

# A program is the main.cpp of a folder linked with that folder's library.
function(zm_program name folder)
    set(_main ${CMAKE_SOURCE_DIR}/${folder}/main.cpp)
    if(EXISTS ${_main})
        add_executable(${name} ${_main})
        target_link_libraries(${name} PRIVATE zm_${folder})
        zm_install_program(${name} ${CMAKE_INSTALL_BINDIR})
    endif()
endfunction()

# A helper: a stand-in for an outside program, built from the sources of a
# standins/ folder and placed with the other helpers.
function(zm_helper name folder)
    add_executable(${name} ${CMAKE_SOURCE_DIR}/${folder}/standins/${name}.cpp ${ARGN})
    target_link_libraries(${name} PRIVATE zm_platform)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZM_HELPER_BUILD_DIR})
    zm_install_program(${name} ${ZM_HELPER_INSTALL_DIR})
endfunction()
