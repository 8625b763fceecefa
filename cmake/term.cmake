# The terminal tests start the built program under tmux, so it must be built first. Test
# targets are defined after this file is read, hence the deferred call.
cmake_language(DEFER CALL add_dependencies test_terminal corvalin)
