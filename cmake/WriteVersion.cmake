# Writes the version header at build time, so that it names the commit the
# build was made from even when the build folder outlives many commits.
# Inputs: SOURCE_DIR, OUTPUT, VERSION.
set(commit "unknown")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed AND head)
    set(commit "${head}")
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND changes)
      string(APPEND commit "+changes")
    endif()
  endif()
endif()
set(text "#pragma once\n\n// Written by the build (cmake/WriteVersion.cmake); do not edit.\nnamespace vx {\ninline constexpr const char *kVersion = \"${VERSION}\";\ninline constexpr const char *kBuildCommit = \"${commit}\";\n} // namespace vx\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
