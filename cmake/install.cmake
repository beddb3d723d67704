# What `cmake --install` puts where (GNUInstallDirs), and the Debian package `cpack -G DEB`
# makes of the same files.
include(GNUInstallDirs)

# The man pages and the systemd service name the installed paths.
set(VELMORAN_BINDIR ${CMAKE_INSTALL_FULL_BINDIR})
set(VELMORAN_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
# The man pages' date is the release's, never the build's, so the same source gives the same
# pages; a packager's SOURCE_DATE_EPOCH, where set, gives the date instead.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP VELMORAN_MAN_DATE "%Y-%m-%d" UTC)
else()
  set(VELMORAN_MAN_DATE ${VELMORAN_RELEASE_DATE})
endif()

# Installed compressed, as Debian keeps man pages; -n leaves out the name and time, so the same
# page always gives the same bytes.
find_program(VELMORAN_GZIP gzip REQUIRED)
set(velmoran_man_pages velmoran mkboard velmoran-view)
set(velmoran_installed_man_pages)
foreach(page ${velmoran_man_pages})
  # build/man is a man path of its own: man -M build/man velmoran
  set(built ${PROJECT_BINARY_DIR}/man/man1/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${built} @ONLY)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/man/gz/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/gz
    COMMAND ${VELMORAN_GZIP} -9 -n -c ${built} > ${PROJECT_BINARY_DIR}/man/gz/${page}.1.gz
    DEPENDS ${built} ${PROJECT_SOURCE_DIR}/man/${page}.1.in
    VERBATIM)
  list(APPEND velmoran_installed_man_pages ${PROJECT_BINARY_DIR}/man/gz/${page}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${velmoran_installed_man_pages})
configure_file(${PROJECT_SOURCE_DIR}/contrib/systemd/velmoran.service.in
               ${PROJECT_BINARY_DIR}/contrib/systemd/velmoran.service @ONLY)

if(TARGET velmoran)
  install(TARGETS velmoran RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET mkboard)
  install(TARGETS mkboard velmoran-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${velmoran_installed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Beside the README as in the source tree, so its links work. The SysOp's documents only:
# docs/development.md is for working on the source.
install(FILES docs/operations.md docs/tools.md docs/figures-json.md docs/sample-bulletin.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES examples/board/README.md examples/board/users.csv examples/board/board.ini
              examples/board/VELMORAN.EXC examples/board/VELMORAN.E examples/board/VELMORAN.N
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/board)
install(FILES ${PROJECT_BINARY_DIR}/contrib/systemd/velmoran.service
              ${PROJECT_SOURCE_DIR}/contrib/systemd/velmoran.timer
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/systemd)

# The package installs where this build was configured to install (configure with
# -DCMAKE_INSTALL_PREFIX=/usr for a Debian package), so the paths in the man pages and the
# service are right.
set(CPACK_PACKAGE_NAME velmoran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Velmoran developers <sysop@velmoran.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TOP-10 bulletins for a KESTRA bulletin-board host")
set(CPACK_PACKAGE_DESCRIPTION
    "velmoran reads a KESTRA host's configuration, statistics-reset date and user file while the
board stays on line, ranks the users in two TOP-10 tables and writes a plain-text and an
ANSI bulletin for every language file. With mkboard, which makes a host's files from a CSV,
and velmoran-view, which shows the bulletins on a UTF-8 terminal or as a web page.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names exactly the shared libraries the programs link: the C and C++ runtimes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
