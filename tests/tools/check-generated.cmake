# Runs a generator and compares what it writes byte for byte with the committed file, so that a change
# to the generator's inputs cannot leave the committed file stale. A warning of the generator fails
# the check too. Shows the start of the difference.
#   cmake -DGENERATOR=<program> -DCOMMITTED=<file> -DOUTPUT=<scratch file> -P check-generated.cmake
foreach(var GENERATOR COMMITTED OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check-generated: ${var} not set")
  endif()
endforeach()

execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status}):\n${warnings}")
endif()
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "${GENERATOR} warned:\n${warnings}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differ)
if(differ EQUAL 0)
  return()
endif()

set(shown "")
find_program(CHECK_GENERATED_DIFF diff)
if(CHECK_GENERATED_DIFF)
  execute_process(COMMAND ${CHECK_GENERATED_DIFF} -u ${COMMITTED} ${OUTPUT} OUTPUT_VARIABLE shown)
  string(LENGTH "${shown}" length)
  if(length GREATER 4000)
    string(SUBSTRING "${shown}" 0 4000 shown)
    string(APPEND shown "\n...")
  endif()
endif()
message(FATAL_ERROR "${COMMITTED} is not what ${GENERATOR} writes; regenerate it:\n"
                    "  ${GENERATOR} > ${COMMITTED}\n${shown}")
