# The home folder the tests run with: emptied before the first test
# (MODE=prepare) and checked after the last (MODE=check), which fails naming
# whatever a test left there. Settings, dialog histories and files belong in
# a test's temporary folders, never in the home of whoever runs the suite.
#   cmake -D HOME_DIR=<folder> -D MODE=prepare|check -P HomeGuard.cmake
if(NOT HOME_DIR)
  message(FATAL_ERROR "HOME_DIR is not set")
endif()
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${HOME_DIR}")
  file(MAKE_DIRECTORY "${HOME_DIR}")
elseif(MODE STREQUAL "check")
  file(GLOB_RECURSE left LIST_DIRECTORIES true "${HOME_DIR}/*")
  if(left)
    list(JOIN left "\n  " listed)
    message(FATAL_ERROR "Tests wrote into the home folder:\n  ${listed}")
  endif()
  message(STATUS "The home folder stayed empty: ${HOME_DIR}")
else()
  message(FATAL_ERROR "MODE must be prepare or check")
endif()
