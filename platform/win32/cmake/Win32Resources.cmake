# win32_add_resources(<target> <script.rc> [DEFINE NAME=text ...])
# Compiles the string tables and version resource of a resource script into <target>, as the
# exported table that LoadStringA and GetFileVersionInfoA find in the module. DEFINE gives a name
# the script uses in place of a string (it wins over the script's own #define).
function(win32_add_resources target script)
    cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "DEFINE")
    get_filename_component(script_path "${script}" ABSOLUTE)
    get_filename_component(script_name "${script}" NAME_WE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.cpp)
    set(defines)
    foreach(define IN LISTS ARG_DEFINE)
        list(APPEND defines -D "${define}")
    endforeach()
    add_custom_command(
        OUTPUT ${output}
        COMMAND rc2table ${defines} -o ${output} ${script_path}
        DEPENDS rc2table ${script_path}
        COMMENT "Generating the resource table of ${script_name}.rc"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:win32,INTERFACE_INCLUDE_DIRECTORIES>)
    # An executable's table is found through its dynamic symbols.
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    endif()
endfunction()
