# Run after the tests: fails, naming what was left, when a test did not remove
# what it made in its temporary folder under SCRATCH.
file(GLOB left LIST_DIRECTORIES true ${SCRATCH}/*/tmp/*)
if(left)
  string(REPLACE ";" "\n  " left "${left}")
  message(FATAL_ERROR "Tests left these in their temporary folders:\n  ${left}")
endif()
