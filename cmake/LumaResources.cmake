# luma_add_resources(NAME <lib> SCRIPT <file.lrc> [DEPENDS <generated files or targets>...])
#
# Compiles a resource script with the project's resource compiler into
# <lib>_resources.cpp and wraps it in the OBJECT library <lib>_resources.
# The library that owns the resources links that object library and says
# LUMA_EXPORT_RESOURCES(<lib>) once; a test may link the same object library
# and open it with LumaOpenResourceBlob.
#
# Files named by `file` directives are looked up beside the script first,
# then in the folder of generated resources (LUMA_GENERATED_RESOURCE_DIR).
set(LUMA_GENERATED_RESOURCE_DIR ${CMAKE_BINARY_DIR}/generated-resources)

function(luma_add_resources)
  cmake_parse_arguments(ARG "" "NAME;SCRIPT" "DEPENDS" ${ARGN})
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND lumarc --name ${ARG_NAME} --include ${LUMA_GENERATED_RESOURCE_DIR}
            --depfile ${out}.d -o ${out} ${script}
    DEPENDS lumarc ${script} ${ARG_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources of ${ARG_NAME}"
    VERBATIM)
  add_library(${ARG_NAME}_resources OBJECT ${out})
  luma_warnings(${ARG_NAME}_resources)
endfunction()
