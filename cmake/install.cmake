# make install and the Debian package: the program, its form files in the data folder
# the program searches (share/corvalin, as in CORVALIN_DATA_DIR), the man page, the
# README and the licence. The Makefile's uninstall removes the same paths.
install(TARGETS corvalin RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/doc/corvalin.1 DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION share/doc/corvalin)
# The form files are made beside the program by their own build rules: whichever the
# build made are taken, looked for when the install runs.
install(CODE "
  file(GLOB corvalin_forms \"${CMAKE_BINARY_DIR}/*.KSL\" \"${CMAKE_BINARY_DIR}/*.Frm\")
  if(corvalin_forms)
    file(INSTALL \${corvalin_forms} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/corvalin\"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
")
