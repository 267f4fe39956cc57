# cmake -DNM=<nm> -DLIBRARY=<file.so> -DEXPECTED=<symbol;...> -P CheckPluginExports.cmake
# Fails unless the library's dynamic symbol table defines exactly the expected
# symbols: a plug-in exports its designed entry points and its resource table,
# nothing of the code compiled into it.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the symbols of ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(found "")
foreach(line ${lines})
  if(line MATCHES "^[0-9a-fA-F]* +[A-Za-z] +([^ ]+)$")
    set(symbol ${CMAKE_MATCH_1})
    # The linker's own markers of the file, not code of ours.
    if(NOT symbol MATCHES "^(_init|_fini|_edata|_end|__bss_start)$")
      list(APPEND found ${symbol})
    endif()
  endif()
endforeach()
list(SORT found)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports [${found}], expected [${expected}]")
endif()
