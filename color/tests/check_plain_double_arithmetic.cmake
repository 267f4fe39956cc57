# Fails when the colour engine's machine code holds a fused multiply-add (one
# rounding where the tables need two) or x87 arithmetic (64-bit mantissa
# intermediates). Run by CTest with -DOBJDUMP=... -DARCHIVE=...
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${ARCHIVE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot disassemble ${ARCHIVE}")
endif()
# x86: vfmadd231sd, vfnmsub132pd, ...; x87: fldl, fmulp, faddl, fstpt, ...;
# AArch64: fmadd, fmsub, fnmadd, fnmsub, fmla, fmls.
set(fused "[ \t](v?fn?m(add|sub)[0-9]*[sp][sd]|fn?madd|fn?msub|fmla|fmls)[ \t]")
set(x87 "[ \t](fldl?|fldt|fstpl?|fstpt|fmulp?l?|faddp?l?|fsubr?p?l?|fdivr?p?l?)[ \t]")
string(REGEX MATCH "${fused}" fusedHit "${listing}")
string(REGEX MATCH "${x87}" x87Hit "${listing}")
if(fusedHit)
  message(FATAL_ERROR "fused multiply-add in the colour engine:${fusedHit}")
endif()
if(x87Hit)
  message(FATAL_ERROR "x87 arithmetic in the colour engine:${x87Hit}")
endif()
string(LENGTH "${listing}" size)
if(size LESS 1000)
  message(FATAL_ERROR "the disassembly of ${ARCHIVE} is empty")
endif()
message(STATUS "plain double arithmetic only (${size} bytes of listing checked)")
