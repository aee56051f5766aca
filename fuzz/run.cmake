# One short fuzz run: the target over its seed corpus for RUNS executions, new inputs kept in
# WORK (emptied first), never in the committed corpus. Any crash, leak, timeout or sanitizer
# report fails the run; the input that caused it is left in WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/new)
set(dict_arg "")
if(EXISTS ${DICT})
  set(dict_arg -dict=${DICT})
endif()
execute_process(
  COMMAND ${TARGET} -runs=${RUNS} -timeout=10 -rss_limit_mb=2048 -max_len=65536 ${dict_arg}
          -artifact_prefix=${WORK}/ ${WORK}/new ${CORPUS}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${TARGET} failed (${code}):\n${out}")
endif()
string(REGEX MATCH "Done [0-9]+ runs in [0-9]+ second" done "${out}")
message(STATUS "${done}")
