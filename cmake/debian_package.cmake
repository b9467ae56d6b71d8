# The Debian package (cpack -G DEB in the build folder): the programs and the Debian install set
# of cmake/install_rules.cmake, installed under /usr, with the service's files. It grants no
# capability: an administrator sets one on the installed binaries, or enables the service, whose
# unit gives the capability to the service alone (see the README and the manual pages).
set(CPACK_PACKAGE_NAME tcmon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the tcmon developers")
set(CPACK_PACKAGE_CONTACT "the tcmon developers <tcmon@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "thermocouple monitor and ADC viewer for an I/O-port analogue-input board")
# The summary above is the first line; this is the long description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "tcmon keeps a full-screen table of twelve thermocouple temperatures, in
degrees Celsius from a type K table with cold-junction compensation, read
from two thermometer modules of an analogue-input board on the PC's I/O port
bus. adcview shows four channels of the same board as counts and volts, and
its digital input.
.
Both programs run in any terminal of 80x25 or more, on the real ports
(ioperm or /dev/port, which need the CAP_SYS_RAWIO capability) or on a
built-in simulated board for demonstrations and tests.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the tcmon developers <tcmon@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The maintainer scripts make the service's user (systemd-sysusers), tell the service manager of
# the unit, and stop a running service before removal; none enables or starts it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "systemd | systemd-standalone-sysusers | systemd-sysusers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/prerm ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the programs and the Debian set: not the plain install's uncompressed pages and LICENSE.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};programs;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
set(CPACK_GENERATOR DEB)
include(CPack)
