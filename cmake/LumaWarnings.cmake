# Warnings for the project's own targets only; third-party headers come in as
# system includes and are left alone. The presets and CI make them errors
# (LUMA_WERROR); someone building the source with another compiler is not
# stopped by a warning that compiler adds.
option(LUMA_WERROR "Treat warnings as errors" OFF)
# GCC 12 at -O2/-O3 reports overlapping copies inside the standard library's
# own string concatenation ("text" + std::string(...)), which cannot overlap;
# GCC 13 no longer does. That one check is off for GCC 12.
set(LUMA_GCC12_FALSE_POSITIVES "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(LUMA_GCC12_FALSE_POSITIVES -Wno-restrict)
endif()
function(luma_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    ${LUMA_GCC12_FALSE_POSITIVES} $<$<BOOL:${LUMA_WERROR}>:-Werror>)
endfunction()

# The colour engine's tables are defined by IEEE double arithmetic rounded at
# every step: never contract a*b+c into a fused multiply-add, never keep excess
# precision. Applied to the whole build so that no object file differs.
add_compile_options(-ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:C>:-fexcess-precision=standard>)
endif()
