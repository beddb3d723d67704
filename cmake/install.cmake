# SPDX-License-Identifier: MIT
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

# Installed compressed, as Debian keeps man pages and changelogs; -n leaves out the name and
# time, so the same text always gives the same bytes. Made when the build is configured, so an
# install needs nothing but the programs: it works after any build of them (./demo builds only
# what it shows).
find_program(VELMORAN_GZIP gzip REQUIRED)
function(velmoran_gzip input output)
  get_filename_component(folder ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${VELMORAN_GZIP} -9 -n -c ${input} OUTPUT_FILE ${output}.new
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${input}: ${result}")
  endif()
  # Unchanged bytes keep their time stamp, so an install says "Up-to-date".
  file(COPY_FILE ${output}.new ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.new)
endfunction()

set(velmoran_man_pages velmoran mkboard velmoran-view)
set(velmoran_installed_man_pages)
foreach(page ${velmoran_man_pages})
  # build/man is a man path of its own: man -M build/man velmoran
  set(built ${PROJECT_BINARY_DIR}/man/man1/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1.in ${built} @ONLY)
  velmoran_gzip(${built} ${PROJECT_BINARY_DIR}/man/gz/${page}.1.gz)
  list(APPEND velmoran_installed_man_pages ${PROJECT_BINARY_DIR}/man/gz/${page}.1.gz)
endforeach()
# The settings file's page, in section 5 of file formats.
configure_file(${PROJECT_SOURCE_DIR}/man/velmoran.toml.5.in
               ${PROJECT_BINARY_DIR}/man/man5/velmoran.toml.5 @ONLY)
velmoran_gzip(${PROJECT_BINARY_DIR}/man/man5/velmoran.toml.5
              ${PROJECT_BINARY_DIR}/man/gz5/velmoran.toml.5.gz)

# The Debian changelog names the version it describes; a new version needs its entry.
set(velmoran_changelog ${PROJECT_SOURCE_DIR}/contrib/debian/changelog)
configure_file(${velmoran_changelog} ${PROJECT_BINARY_DIR}/doc/changelog COPYONLY)
file(STRINGS ${velmoran_changelog} velmoran_changelog_top LIMIT_COUNT 1)
if(NOT velmoran_changelog_top MATCHES "^velmoran \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "contrib/debian/changelog begins with \"${velmoran_changelog_top}\": "
                      "its first entry must be the one of velmoran ${PROJECT_VERSION}")
endif()
velmoran_gzip(${PROJECT_BINARY_DIR}/doc/changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)

# A SysOp's document as installed: the parts that hold only in the source tree, each between
# <!-- source tree only --> and <!-- end source tree only -->, left out (a region on lines of
# its own takes its line end along), and /usr/local, the prefix the source's documents name,
# made the prefix this build installs to, as the man pages name it.
function(velmoran_installed_document document)
  set(begin "<!-- source tree only -->")
  set(end "<!-- end source tree only -->")
  string(LENGTH "${end}" end_length)
  file(READ ${PROJECT_SOURCE_DIR}/${document} text)
  while(TRUE)
    string(FIND "${text}" "${begin}" from)
    if(from EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${from} head)
    string(SUBSTRING "${text}" ${from} -1 rest)
    string(FIND "${rest}" "${end}" length)
    if(length EQUAL -1)
      message(FATAL_ERROR "${document}: \"${begin}\" without \"${end}\" after it")
    endif()
    math(EXPR after "${length} + ${end_length}")
    string(SUBSTRING "${rest}" ${after} -1 tail)
    string(REGEX MATCH "(^|\n)$" head_ends_a_line "${head}")
    if(NOT "${head_ends_a_line}" STREQUAL "" OR "${head}" STREQUAL "")
      string(REGEX REPLACE "^\n" "" tail "${tail}")
    endif()
    string(FIND "${head}" "${end}" stray)
    if(NOT stray EQUAL -1)
      message(FATAL_ERROR "${document}: \"${end}\" without \"${begin}\" before it")
    endif()
    set(text "${head}${tail}")
  endwhile()
  string(FIND "${text}" "${end}" stray)
  if(NOT stray EQUAL -1)
    message(FATAL_ERROR "${document}: \"${end}\" without \"${begin}\" before it")
  endif()
  string(REPLACE "/usr/local" "${CMAKE_INSTALL_PREFIX}" text "${text}")
  set(installed ${PROJECT_BINARY_DIR}/doc/installed/${document})
  file(WRITE ${installed}.new "${text}")
  file(COPY_FILE ${installed}.new ${installed} ONLY_IF_DIFFERENT)
  file(REMOVE ${installed}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${document})
endfunction()
set(velmoran_installed_documents README.md docs/operations.md docs/tools.md docs/figures-json.md
                                 docs/history.md examples/board/README.md)
foreach(document ${velmoran_installed_documents})
  velmoran_installed_document(${document})
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/contrib/systemd/velmoran.service.in
               ${PROJECT_BINARY_DIR}/contrib/systemd/velmoran.service @ONLY)

if(TARGET velmoran)
  install(TARGETS velmoran RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET mkboard)
  install(TARGETS mkboard velmoran-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# A stripped install (cmake --install --strip, and the package) also drops the sections that
# only name the compiler, as dh_strip does.
set(velmoran_programs)
foreach(program velmoran mkboard velmoran-view)
  if(TARGET ${program})
    list(APPEND velmoran_programs ${program})
  endif()
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${velmoran_programs})
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              --remove-section=.note \"\${file}\" RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR \"objcopy \${file}: \${result}\")
      endif()
    endforeach()
  endif()")
install(FILES ${velmoran_installed_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/gz5/velmoran.toml.5.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${PROJECT_BINARY_DIR}/doc/installed/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# copyright and changelog.gz are where Debian keeps every package's licence and history.
install(FILES contrib/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is to leave unsaid about the package, and why.
install(FILES contrib/debian/lintian-overrides RENAME velmoran
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
# Beside the README as in the source tree, so its links work. The SysOp's documents only:
# docs/development.md is for working on the source.
set(velmoran_installed_docs)
foreach(document operations tools figures-json history)
  list(APPEND velmoran_installed_docs ${PROJECT_BINARY_DIR}/doc/installed/docs/${document}.md)
endforeach()
install(FILES ${velmoran_installed_docs} docs/sample-bulletin.png
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES docs/images/web-page.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images)
install(FILES ${PROJECT_BINARY_DIR}/doc/installed/examples/board/README.md
              examples/board/users.csv examples/board/board.ini
              examples/board/VELMORAN.EXC examples/board/VELMORAN.E examples/board/VELMORAN.N
              examples/board/velmoran.toml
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
# Lines within 80 columns, as a terminal shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "velmoran reads a KESTRA host's configuration, statistics-reset date and user
file while the board stays on line, ranks the users in two TOP-10 tables and
writes a plain-text and an ANSI bulletin for every language file. With mkboard,
which makes a host's files from a CSV, and velmoran-view, which shows the
bulletins on a UTF-8 terminal or as a web page.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names exactly the shared libraries the programs link: the C and C++ runtimes
# and SQLite (libc6, libgcc-s1, libstdc++6, libsqlite3-0), as the README and
# docs/operations.md say; scripts/check-package holds them to it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
