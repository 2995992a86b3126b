# Fails when LIBRARY needs libsystemd or libdbus: D-Bus is the tool's, never
# a host's.
execute_process(COMMAND objdump -p ${LIBRARY} OUTPUT_VARIABLE headers RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
if(headers MATCHES "NEEDED[ \t]+(libsystemd|libdbus|libgio|libglib)[^\n]*")
  message(FATAL_ERROR "${LIBRARY} needs ${CMAKE_MATCH_1}; only the tool may")
endif()
