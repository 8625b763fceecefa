# corvalin_pattern: the terminal host with a test pattern instead of the application, for
# the terminal tests and the idle benchmark.
if(CORVALIN_PROGRAM_ONLY)
  return()  # test pieces only
endif()
add_executable(corvalin_pattern ${CMAKE_SOURCE_DIR}/tests/terminal/pattern/main.cpp)
target_link_libraries(corvalin_pattern PRIVATE corvalin_platform)

# The terminal tests start the built programs under tmux, so they must be built first.
# Test targets are defined after this file is read, hence the deferred call.
cmake_language(DEFER CALL add_dependencies test_terminal corvalin corvalin_pattern)
