# zelmar's program file carries its defaults at its end, where zmcfg looks
# for them. A small build-time program appends them after every link, to the
# program in the build tree and to the stripped copy that is installed
# (stripping would drop them, so they come after it).
# The generator is built from the defaults sources themselves, not from the
# zm_config library, so that it depends on nothing else of the suite.
add_executable(zm_append_defaults
    ${CMAKE_SOURCE_DIR}/cmake/append_defaults.cpp
    ${CMAKE_SOURCE_DIR}/config/defaults.cpp
    ${CMAKE_SOURCE_DIR}/config/defaults_file.cpp)
target_include_directories(zm_append_defaults PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(zm_append_defaults PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# Appends the trailer to the program file of `target` and to its installed
# copy each time it is linked (after zm_install_program made the copy).
function(zm_append_defaults target)
    add_dependencies(${target} zm_append_defaults)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND zm_append_defaults $<TARGET_FILE:${target}>
        COMMAND zm_append_defaults ${ZM_STAGE_DIR}/${target}
        COMMENT "Appending the defaults block to ${target}"
        VERBATIM)
endfunction()

if(TARGET zelmar)
    zm_append_defaults(zelmar)
endif()
