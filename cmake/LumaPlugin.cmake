# luma_add_plugin(NAME <lib> SOURCES <files...> EXPORTS <symbols...> [LIBRARIES <libs...>])
#
# The one recipe for the four plug-ins. Builds
#   <lib>-core  an OBJECT library of SOURCES (everything but the exports file),
#               which the unit tests, benchmarks and fuzzers link to reach the
#               plug-in's own functions;
#   <lib>       the shared object "<lib>.so": <lib>-core, the folder's
#               exports.cpp (DllMain and the resource table) and the compiled
#               resources <lib>_resources.
# Everything is compiled with hidden visibility; the one export map
# (cmake/plugin_exports.map.in) lets only the EXPORTS (the designed entry
# points) and LumaResourceTable leave the library, and the test
# <lib>_exports checks the built file for exactly that list.
set(LUMA_PLUGIN_EXPORT_MAP_IN ${CMAKE_CURRENT_LIST_DIR}/plugin_exports.map.in)
set(LUMA_PLUGIN_EXPORT_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckPluginExports.cmake)

function(luma_add_plugin)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;EXPORTS;LIBRARIES" ${ARGN})
  set(core ${ARG_NAME}-core)
  add_library(${core} OBJECT ${ARG_SOURCES})
  luma_warnings(${core})
  target_include_directories(${core} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${core} PUBLIC ${ARG_LIBRARIES} luma-platform)
  set_target_properties(${core} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)

  set(exports ${ARG_EXPORTS} LumaResourceTable)
  list(JOIN exports ";\n    " LUMA_PLUGIN_EXPORT_LINES)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_exports.map)
  configure_file(${LUMA_PLUGIN_EXPORT_MAP_IN} ${map} @ONLY)

  add_library(${ARG_NAME} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/exports.cpp)
  luma_warnings(${ARG_NAME})
  target_link_libraries(${ARG_NAME} PRIVATE ${core} ${ARG_NAME}_resources)
  set_target_properties(${ARG_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_NAME} CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS ${map})
  target_link_options(${ARG_NAME} PRIVATE -Wl,--version-script=${map})
  # clang links the sanitizers' runtime into the programs only: in the
  # fuzzers' build a plug-in's calls into it are resolved when it is loaded.
  if(NOT LUMA_BUILD_FUZZ)
    target_link_options(${ARG_NAME} PRIVATE -Wl,--no-undefined)
  endif()

  if(LUMA_BUILD_TESTS)
    add_test(NAME ${ARG_NAME}_exports
      COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:${ARG_NAME}> "-DEXPECTED=${exports}"
              -P ${LUMA_PLUGIN_EXPORT_CHECK})
  endif()
endfunction()
