# Runs the viewer assembly (ASSEMBLER, with TEMPLATE, MODULE_DIR and OUTPUT)
# and passes only when it stops with a failure status and a message holding
# EXPECTED. CMake wraps a message at about 77 columns, and the message names
# files by their path: blanks and line ends count as one blank here, so the
# words match wherever the checkout stands.
#   cmake -DASSEMBLER=... -DTEMPLATE=... -DMODULE_DIR=... -DOUTPUT=... -DEXPECTED=... -P expect_failure.cmake
file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DTEMPLATE=${TEMPLATE}" "-DMODULE_DIR=${MODULE_DIR}" "-DOUTPUT=${OUTPUT}"
          -P "${ASSEMBLER}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "the assembly of ${TEMPLATE} succeeded; expected it to stop with \"${EXPECTED}\"")
endif()
string(FIND "${said}" "${EXPECTED}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the assembly of ${TEMPLATE} stopped (status ${status}) without \"${EXPECTED}\":\n${out}${err}")
endif()
if(EXISTS "${OUTPUT}")
  message(FATAL_ERROR "the assembly of ${TEMPLATE} stopped but wrote ${OUTPUT}")
endif()
message(STATUS "stopped as expected (status ${status}): ${EXPECTED}")
