# Where the programs and their documents go: the plain install (cmake --install, any prefix)
# and the Debian package's own set, which differs in compressed manual pages, a machine-readable
# copyright file in place of LICENSE, and a changelog.
include(GNUInstallDirs)

set(manual_pages ${PROJECT_SOURCE_DIR}/man/tcmon.1 ${PROJECT_SOURCE_DIR}/man/adcview.1)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tcmon)

# Both installs: the two programs. cmake --install --strip (and the Debian package, which
# always strips) leaves them without symbols, and, as Debian's own packages are, without the
# compiler's .comment and .note sections.
install(TARGETS tcmon adcview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program tcmon adcview)
        execute_process(
          COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
          RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR \"strip of \${program} failed\")
        endif()
      endforeach()
    endif()"
    COMPONENT programs)
endif()
# The alerting rules, for a Prometheus server that scrapes the metrics files.
install(FILES ${PROJECT_SOURCE_DIR}/share/tcmon/tcmon.rules.yml
              ${PROJECT_SOURCE_DIR}/share/tcmon/alarm-mail.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tcmon COMPONENT programs)

# The plain install, with the service's example set-up file in its configuration folder.
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT docs)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tcmon.toml
        DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/tcmon COMPONENT docs)
install(FILES README.md LICENSE DESTINATION ${doc_dir} COMPONENT docs)

# The Debian package only (never part of the plain install). Debian wants manual pages and the
# changelog compressed with gzip -9n (no name or time stamp, so the bytes are reproducible);
# that happens at install time, so building the programs needs no gzip.
set(debian_staging ${PROJECT_BINARY_DIR}/debian-docs)
set(debian_compressed "")
foreach(source ${manual_pages} ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${debian_staging}/${name}.gz)
  list(APPEND debian_compressed ${compressed})
  install(CODE "
    file(MAKE_DIRECTORY \"${debian_staging}\")
    execute_process(COMMAND gzip -9n -c \"${source}\" OUTPUT_FILE \"${compressed}\"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"gzip of ${source} failed\")
    endif()"
    COMPONENT debian EXCLUDE_FROM_ALL)
endforeach()
list(FILTER debian_compressed INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${debian_compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_staging}/changelog.gz packaging/debian/copyright README.md
        DESTINATION ${doc_dir} COMPONENT debian EXCLUDE_FROM_ALL)

# The service (Debian package only): the unit, its user, and the options file that the unit
# reads, a conffile that an upgrade leaves as the administrator wrote it.
set(debian_files ${PROJECT_SOURCE_DIR}/packaging/debian)
install(FILES ${debian_files}/tcmon.service DESTINATION lib/systemd/system
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_files}/tcmon.sysusers DESTINATION lib/sysusers.d RENAME tcmon.conf
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${debian_files}/tcmon.default DESTINATION /etc/default RENAME tcmon
        COMPONENT debian EXCLUDE_FROM_ALL)
# The rotation of the service's log, a conffile too.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/logrotate/tcmon DESTINATION /etc/logrotate.d
        COMPONENT debian EXCLUDE_FROM_ALL)
# The example set-up file, a conffile (packaging/debian/conffiles): a lab's own edits survive
# an upgrade.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tcmon.toml DESTINATION /etc/tcmon
        COMPONENT debian EXCLUDE_FROM_ALL)
