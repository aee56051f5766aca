# cmake -DSOURCE=<file> -DTARGET=<file> -P copyifmissing.cmake
# Copies SOURCE to TARGET only when TARGET does not exist: the user's settings file and
# default library in the program folder are never overwritten by a build.
if(NOT EXISTS "${TARGET}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
