# Resource scripts for the utility libraries' folders. These folders join
# the build before platform/win, which defines hubdesk_add_resources, so
# they compile their scripts through this helper; it names the compiler
# target, which CMake resolves once every folder is read.
function(util_add_resources target script)
    get_filename_component(_script ${script} ABSOLUTE)
    get_filename_component(_stem ${script} NAME_WE)
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${_stem}_res.cpp)
    add_custom_command(
        OUTPUT ${_out}
        COMMAND hubrc ${_script} ${_out} -I ${CMAKE_CURRENT_SOURCE_DIR} -d ${_out}.d
        DEPENDS hubrc ${_script}
        DEPFILE ${_out}.d
        COMMENT "Compiling resources ${script}"
        VERBATIM)
    target_sources(${target} PRIVATE ${_out})
endfunction()
