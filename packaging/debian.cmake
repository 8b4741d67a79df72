# SPDX-License-Identifier: MIT
# The Debian package, built by "cpack -G DEB" from the install rules: the
# program, the module, the bundled quotes, the man page and the door examples
# (door/CMakeLists.txt) under /usr, with the copyright file from LICENSE and the dependencies that
# dpkg-shlibdeps finds.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quote-door)
set(QUOTE_PACKAGE_MAINTAINER "quote-door maintainers <maintainers@quote-door.example>"
    CACHE STRING "The Maintainer field of the Debian package")

# Debian keeps manual pages and changelogs compressed, without a time stamp.
set(packaged ${PROJECT_BINARY_DIR}/packaged)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${packaged}/changelog @ONLY)
add_custom_command(
  OUTPUT ${packaged}/quote-door.1.gz ${packaged}/changelog.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/door/quote-door.1 > ${packaged}/quote-door.1.gz
  COMMAND gzip -9nc ${packaged}/changelog > ${packaged}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/door/quote-door.1 ${packaged}/changelog
  VERBATIM)
add_custom_target(packaged_docs ALL DEPENDS ${packaged}/quote-door.1.gz ${packaged}/changelog.gz)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME copyright
        COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${packaged}/changelog.gz ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${doc_dir}
        COMPONENT package EXCLUDE_FROM_ALL)
install(FILES ${packaged}/quote-door.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT package EXCLUDE_FROM_ALL)


# The log's rotation, for the folder that postinst makes.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/logrotate
        DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/logrotate.d RENAME quote-door
        COMPONENT package EXCLUDE_FROM_ALL)

# The configuration files are the sysop's: dpkg keeps their changes across
# upgrades, and apt-get purge removes them. postinst makes the group
# quote-door and the log folder /var/log/quote-door; postrm removes the
# folder on purge.
file(WRITE ${packaged}/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/quote-door/quote-door.conf\n"
                                 "${CMAKE_INSTALL_FULL_SYSCONFDIR}/logrotate.d/quote-door\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaged}/conffiles ${CMAKE_CURRENT_LIST_DIR}/postinst
                                       ${CMAKE_CURRENT_LIST_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quote-door)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUOTE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The target's architecture as Debian names it (arm64 for aarch64-linux-gnu),
# for a cross build too, and its libraries for the dependencies.
execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET)
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/target_architecture.cmake)
endif()
# quote-door loads libtelnet by its soname, where dpkg-shlibdeps cannot see
# it; postinst makes its group with adduser.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtelnet2 (>= 0.21), adduser")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/check_package.cmake)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "random-quote door for bulletin-board systems")
# One string: its lines become the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[quote-door shows a random quote from a plain-text quote file, word-wrapped
and in colour, then waits for a key. It runs a quote plug-in written for a
DOS bulletin-board host, for a person at a terminal or for a caller of a BBS
door (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT drop files, telnet
sockets), with a log of the runs. Its sysop tools check a quote file line by
line, list every quote, and convert fortune files.]=])
# The package holds what every install holds but the uncompressed manual
# page, and what only a package holds.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};quote-door;Unspecified;/"
    "${PROJECT_BINARY_DIR};quote-door;package;/")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "For the Debian package, configure with -DCMAKE_INSTALL_PREFIX=/usr, so that "
                 "the module goes to the multiarch library folder")
endif()
include(CPack)
