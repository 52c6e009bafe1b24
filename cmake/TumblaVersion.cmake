# The version and build the programs print for --version.
#   TUMBLA_VERSION  the project's version ("0.1.0")
#   TUMBLA_BUILD    the build type and, in a git checkout with git present,
#                   the commit the tree was configured at
set(TUMBLA_BUILD_ID "${CMAKE_BUILD_TYPE}")
find_program(TUMBLA_GIT git)
if(TUMBLA_GIT AND EXISTS "${CMAKE_SOURCE_DIR}/.git")
  execute_process(COMMAND "${TUMBLA_GIT}" -C "${CMAKE_SOURCE_DIR}" rev-parse --short=10 HEAD
    OUTPUT_VARIABLE tumbla_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE tumbla_git_rc)
  if(tumbla_git_rc EQUAL 0 AND tumbla_commit)
    string(APPEND TUMBLA_BUILD_ID ", commit ${tumbla_commit}")
  endif()
endif()
if(NOT TUMBLA_BUILD_ID)
  set(TUMBLA_BUILD_ID "unknown")
endif()

function(tumbla_version_definitions target)
  target_compile_definitions(${target} PRIVATE
    TUMBLA_VERSION="${PROJECT_VERSION}" TUMBLA_BUILD="${TUMBLA_BUILD_ID}")
endfunction()
