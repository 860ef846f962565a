# Runs quorvane-cli drawing on a small DXF: a PDF is written and reported,
# and an output that is neither PDF nor DXF is refused with nothing written;
# a native drawing is written as a DXF that the command reads again.
#   cmake -DCLI=<program> -DWORK=<scratch folder> -P drawing_outputs.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/s.dxf" "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n")

function(run_drawing)
  execute_process(COMMAND ${CLI} drawing ${ARGN} WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(code "${code}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_run expected_code expected_out expected_err)
  if(NOT code EQUAL expected_code OR NOT out STREQUAL expected_out OR NOT err STREQUAL expected_err)
    message(FATAL_ERROR "expected exit ${expected_code}, \"${expected_out}\" and \"${expected_err}\";\n"
                        "got exit ${code}, \"${out}\" and \"${err}\"")
  endif()
endfunction()

run_drawing(s.dxf --output c.dwg)
expect_run(1 "" "A drawing is written as .pdf or .dxf (the DWG is the drawing itself).\n")
file(GLOB written "${WORK}/*")
if(NOT written STREQUAL "${WORK}/s.dxf")
  message(FATAL_ERROR "a refused drawing left files behind: ${written}")
endif()

run_drawing(s.dxf --output s.pdf --sheet Layout1)
expect_run(0 "Wrote 1 page to s.pdf\n" "")
file(READ "${WORK}/s.pdf" head LIMIT 9)
if(NOT head STREQUAL "%PDF-1.4\n")
  message(FATAL_ERROR "s.pdf is not a PDF: ${head}")
endif()

file(WRITE "${WORK}/s.kxcad" "{\"format\": \"skelmar\"}\n")
run_drawing(s.kxcad --output c.dxf)
expect_run(0 "Wrote c.dxf\n" "")
file(READ "${WORK}/c.dxf" head LIMIT 64)
string(FIND "${head}" "  0\nSECTION\n  2\nHEADER\n" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "c.dxf is not a DXF: ${head}")
endif()
file(GLOB written RELATIVE "${WORK}" "${WORK}/*")
list(SORT written)
if(NOT written STREQUAL "c.dxf;s.dxf;s.kxcad;s.pdf")
  message(FATAL_ERROR "the DXF save left other files: ${written}")
endif()
run_drawing(c.dxf --output c.pdf --sheet Layout1)
expect_run(0 "Wrote 1 page to c.pdf\n" "")
