# Resource data computed at build time from a rule rather than typed in.
# Included by resources/CMakeLists.txt; each generator appends its outputs to
# LUMA_GENERATED_RESOURCES so that the scripts that carry them are rebuilt.

# --- colour engine: gamma table (type 2002 in lumarender and lumaui) ----------
add_executable(gamma_table_gen tools/gamma_table_gen.cpp)
luma_warnings(gamma_table_gen)
set(LUMA_GAMMA_TABLE ${LUMA_GENERATED_RESOURCE_DIR}/gamma.bin)
add_custom_command(
  OUTPUT ${LUMA_GAMMA_TABLE}
  COMMAND gamma_table_gen ${LUMA_GAMMA_TABLE}
  DEPENDS gamma_table_gen
  COMMENT "Generating the gamma table"
  VERBATIM)
add_custom_target(gamma_table DEPENDS ${LUMA_GAMMA_TABLE})
list(APPEND LUMA_GENERATED_RESOURCES ${LUMA_GAMMA_TABLE})
# --- end of gamma table --------------------------------------------------------

# --- user interface: preview ramps and cut diagrams ----------------------------
add_executable(picture_gen tools/picture_gen.cpp)
luma_warnings(picture_gen)
set(LUMA_PICTURES "")
foreach(name ramp_red.bmp ramp_green.bmp ramp_blue.bmp ramp_grey.bmp cut2.dib cut3.dib cut4.dib)
  list(APPEND LUMA_PICTURES ${LUMA_GENERATED_RESOURCE_DIR}/${name})
endforeach()
add_custom_command(
  OUTPUT ${LUMA_PICTURES}
  COMMAND picture_gen ${LUMA_GENERATED_RESOURCE_DIR}
  DEPENDS picture_gen
  COMMENT "Drawing the preview ramps and cut diagrams"
  VERBATIM)
list(APPEND LUMA_GENERATED_RESOURCES ${LUMA_PICTURES})
# --- end of pictures -------------------------------------------------------------
