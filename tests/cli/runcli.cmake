# Runs crownbook-cli once and checks its exit status and output.
#   CLI           the executable
#   CLI_ARGS      its arguments, separated by "|"
#   EXPECT_CODE   the exit status
#   EXPECT_OUT    a regular expression for standard output with its lines joined by blanks
#   EXPECT_ERR    the same for standard error (optional)
string(REPLACE "|" ";" arguments "${CLI_ARGS}")
execute_process(COMMAND "${CLI}" ${arguments} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(STRIP "${out}" out)
string(REPLACE "\n" " " out "${out}")
string(STRIP "${err}" err)
string(REPLACE "\n" " " err "${err}")
if(NOT code STREQUAL EXPECT_CODE)
  message(FATAL_ERROR "exit status ${code}, expected ${EXPECT_CODE}\nstdout: ${out}\nstderr: ${err}")
endif()
if(DEFINED EXPECT_OUT AND NOT out MATCHES "${EXPECT_OUT}")
  message(FATAL_ERROR "stdout does not match '${EXPECT_OUT}':\n${out}")
endif()
if(DEFINED EXPECT_ERR AND NOT err MATCHES "${EXPECT_ERR}")
  message(FATAL_ERROR "stderr does not match '${EXPECT_ERR}':\n${err}")
endif()
