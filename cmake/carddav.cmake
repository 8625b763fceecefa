# The CardDAV tests run the built program against a server and vdirsyncer, so it must be
# built first. Test targets are defined after this file is read, hence the deferred call.
if(CORVALIN_PROGRAM_ONLY)
  return()  # test pieces only
endif()
cmake_language(DEFER CALL add_dependencies test_carddav corvalin)
