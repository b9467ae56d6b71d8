# The programs may carry a file capability (CAP_SYS_RAWIO), so every build that is installed or
# packaged is hardened with the set Debian's dpkg-buildflags gives (DEB_BUILD_MAINT_OPTIONS=
# hardening=+all): a strong stack protector, checked string and memory calls, format string
# checks, a position-independent executable, and all relocations resolved at start, read-only.
# The debian_package test compares this set with what dpkg-buildflags says and runs lintian.
#
# Left out under the sanitizers and the fuzzers, which bring their own checks and whose runtime
# does not mix with _FORTIFY_SOURCE; the checked calls need an optimised build.
option(TCMON_HARDENING "Build with Debian's hardening flags" ON)

set(TCMON_HARDENED OFF)
if(TCMON_HARDENING AND NOT TCMON_SANITIZE AND NOT TCMON_FUZZ)
  set(TCMON_HARDENED ON)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
