# Runs scripts with quorvane-cli run: the refusal that comes before Python
# starts, a script's printing, and a script on the sample design saved to
# another file. The sample itself is left as it is.
#   cmake -DCLI=<program> -DSAMPLE=<design> -DWORK=<folder> -P run_scripts.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run_cli)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(code "${code}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: expected [${expected}], got [${actual}]")
  endif()
endfunction()

# The script named does not exist: the refusal comes before anything reads it.
run_cli(run "${WORK}/s.py" --save)
expect_equal("exit code of run --save" "${code}" "1")
expect_equal("output of run --save" "${out}" "")
expect_equal("error of run --save" "${err}" "--save needs --design (the file to save to), or use --output <file>.\n")

file(WRITE "${WORK}/hi.py" "print(\"hi\")\n")
run_cli(run "${WORK}/hi.py")
expect_equal("exit code of a printing script" "${code}" "0")
expect_equal("output of a printing script" "${out}" "hi\n")
expect_equal("error of a printing script" "${err}" "")

file(SHA256 "${SAMPLE}" sampleBefore)
file(WRITE "${WORK}/design.py"
  "import sys, quorvane\n"
  "print(type(quorvane.design()).__name__, sys.argv[1:])\n")
run_cli(run "${WORK}/design.py" --design "${SAMPLE}" --output "${WORK}/copy.kxdesign" -- --json a)
expect_equal("exit code on the sample" "${code}" "0")
expect_equal("output on the sample" "${out}" "Design ['--json', 'a']\nSaved ${WORK}/copy.kxdesign\n")
expect_equal("error on the sample" "${err}" "")
file(SHA256 "${SAMPLE}" sampleAfter)
expect_equal("the sample after the run" "${sampleAfter}" "${sampleBefore}")

run_cli(info "${WORK}/copy.kxdesign")
expect_equal("exit code of info on the copy" "${code}" "0")
if(NOT out MATCHES "^Design:      Plate\n")
  message(FATAL_ERROR "the copy is not the sample:\n${out}${err}")
endif()

file(REMOVE_RECURSE "${WORK}")
