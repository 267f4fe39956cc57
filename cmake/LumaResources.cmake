# luma_add_resources(NAME <lib> SCRIPT <file.lrc> [IDS_NAMESPACE <ns>]
#                    [DEPENDS <generated files or targets>...])
#
# Compiles a resource script with the project's resource compiler into
# <lib>_resources.cpp and wraps it in the OBJECT library <lib>_resources.
# The library that owns the resources links that object library and says
# LUMA_EXPORT_RESOURCES(<lib>) once; a test may link the same object library
# and open it with LumaOpenResourceBlob.
#
# With IDS_NAMESPACE the names of the script's `ids` statements are written
# as the header "resources/<lib>_ids.h" (namespace <ns>), which the INTERFACE
# library <lib>_ids gives to whoever links it, and as the JSON file
# ${LUMA_GENERATED_RESOURCE_DIR}/<lib>_ids.json for the browser page and its
# tests (the variable LUMA_<LIB>_IDS_JSON names it).
#
# Files named by `file` directives are looked up beside the script first,
# then in the folder of generated resources (LUMA_GENERATED_RESOURCE_DIR).
set(LUMA_GENERATED_RESOURCE_DIR ${CMAKE_BINARY_DIR}/generated-resources)

function(luma_add_resources)
  cmake_parse_arguments(ARG "" "NAME;SCRIPT;IDS_NAMESPACE" "DEPENDS" ${ARGN})
  get_filename_component(script ${ARG_SCRIPT} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_resources.cpp)
  set(outputs ${out})
  set(ids_arguments "")
  if(ARG_IDS_NAMESPACE)
    set(ids_dir ${LUMA_GENERATED_RESOURCE_DIR}/ids)
    set(header ${ids_dir}/resources/${ARG_NAME}_ids.h)
    set(json ${LUMA_GENERATED_RESOURCE_DIR}/${ARG_NAME}_ids.json)
    file(MAKE_DIRECTORY ${ids_dir}/resources)
    list(APPEND outputs ${header} ${json})
    set(ids_arguments --ids-header ${header} --ids-namespace ${ARG_IDS_NAMESPACE} --ids-json ${json})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND lumarc --name ${ARG_NAME} --include ${LUMA_GENERATED_RESOURCE_DIR}
            --depfile ${out}.d ${ids_arguments} -o ${out} ${script}
    DEPENDS lumarc ${script} ${ARG_DEPENDS}
    DEPFILE ${out}.d
    COMMENT "Compiling resources of ${ARG_NAME}"
    VERBATIM)
  add_library(${ARG_NAME}_resources OBJECT ${out})
  luma_warnings(${ARG_NAME}_resources)
  if(ARG_IDS_NAMESPACE)
    add_custom_target(${ARG_NAME}_ids_files DEPENDS ${header} ${json})
    add_library(${ARG_NAME}_ids INTERFACE)
    target_include_directories(${ARG_NAME}_ids INTERFACE ${ids_dir})
    add_dependencies(${ARG_NAME}_ids ${ARG_NAME}_ids_files)
    string(TOUPPER ${ARG_NAME} upper)
    set(LUMA_${upper}_IDS_JSON ${json} CACHE INTERNAL "the control ids of ${ARG_NAME} as JSON")
  endif()
endfunction()
