# Warnings for the project's own targets only; third-party headers come in as
# system includes and are left alone. The presets and CI make them errors
# (LUMA_WERROR); someone building the source with another compiler is not
# stopped by a warning that compiler adds.
option(LUMA_WERROR "Treat warnings as errors" OFF)
function(luma_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    $<$<BOOL:${LUMA_WERROR}>:-Werror>)
endfunction()

# The colour engine's tables are defined by IEEE double arithmetic rounded at
# every step: never contract a*b+c into a fused multiply-add, never keep excess
# precision. Applied to the whole build so that no object file differs.
add_compile_options(-ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:C>:-fexcess-precision=standard>)
endif()
