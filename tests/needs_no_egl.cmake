# The game must start on a machine without libEGL: the library is opened at run
# time, never named as a dependency of the executable.
execute_process(COMMAND ${READELF} -d ${BINARY} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${BINARY}: ${err}")
endif()
if(out MATCHES "NEEDED[^\n]*libEGL")
  message(FATAL_ERROR "${BINARY} needs libEGL at start:\n${out}")
endif()
