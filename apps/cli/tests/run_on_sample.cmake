# Runs quorvane-cli info, features and check on the sample design and checks that
# both succeed quietly and say what the sample holds.
#   cmake -DCLI=<program> -DSAMPLE=<design> -P run_on_sample.cmake

function(run_cli)
  execute_process(COMMAND ${CLI} ${ARGN} ${SAMPLE}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "quorvane-cli ${ARGN} exited with ${code}:\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(expect text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "expected ${pattern} in:\n${text}")
  endif()
endfunction()

run_cli(info)
expect("${out}" "^Design:      Plate\n")
expect("${out}" "\nFeatures:    3 \\(0 in error, 0 with a warning, 0 suppressed\\)\n")
expect("${out}" "\nParameters:  [0-9]+ \\(2 user\\)\n")

run_cli(features)
expect("${out}" "^name\ttype\tcomponent\thealth\tmessage\nOutline\tsketch\tPlate\tok\t\n")
expect("${out}" "\nPlate\textrude\tPlate\tok\t\n")
expect("${out}" "\nFixing hole\thole\tPlate\tok\t\n")
if(out MATCHES "\t(error|warning|not_computed)\t")
  message(FATAL_ERROR "a feature of the sample is not sound:\n${out}")
endif()

run_cli(features --json)
expect("${out}" "\"name\": \"Outline\"")

run_cli(check)
expect("${out}" "^OK: [0-9]+ features?, 0 in error, 0 with a warning, 0 unsound bodies\n$")

# Its mass properties, and a picture of it beside it.
run_cli(massprops)
expect("${out}" "^Component: Plate\nBodies:    [0-9]+\nVolume:    [^\n]+ millimetre\\^3\n")
expect("${out}" "\nMass:      [^\n]+\n$")

get_filename_component(folder "${SAMPLE}" DIRECTORY)
file(REMOVE "${folder}/plate-check.png")
run_cli(render --output "${folder}/plate-check.png" --size 320x200)
expect("${out}" "^Wrote [^\n]+plate-check.png\n$")
if(NOT EXISTS "${folder}/plate-check.png")
  message(FATAL_ERROR "render wrote no picture")
endif()
