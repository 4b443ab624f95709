# What `cmake --install` puts under its prefix, and the Debian package CPack
# makes of it: the program and the debug-command shell in bin/, the shell's
# command library in lib/kx3-display/, the shipped content and what the build
# generates (object pools, language files, the reports' font) in
# share/kx3-display/. The programs find these relative to their own place
# (src/BoardServices/InstallLayout), so the prefix can be anything.
install(TARGETS cabshell shellbridge RUNTIME DESTINATION bin)
install(TARGETS Shellbridge LIBRARY DESTINATION lib/kx3-display)
install(DIRECTORY ${NRV_CONTENT_DIR}/ DESTINATION share/kx3-display/content)
install(DIRECTORY ${NRV_GENERATED_CONTENT_DIR}/ DESTINATION share/kx3-display/generated)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/kx3-display.service DESTINATION share/doc/kx3-display/examples)

set(CPACK_PACKAGE_NAME kx3-display)
set(CPACK_PACKAGE_VENDOR "KX3 Display")
set(CPACK_PACKAGE_VERSION 2.13.1023)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "In-cab display terminal for farm machines")
set(CPACK_PACKAGE_CONTACT "KX3 Display <kx3-display@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The build's debug information stays in the build tree.
set(CPACK_STRIP_FILES ON)
# The shared libraries the programs link are found by dpkg-shlibdeps; the
# fonts the pages draw with are read by name at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
include(CPack)
