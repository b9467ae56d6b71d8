# Collects the sources of one directory: units (foo.cpp) and their tests (foo_test.cpp).
function(collect_units dir out_sources out_tests)
  file(GLOB all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(sources "")
  set(tests "")
  foreach(f ${all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    elseif(NOT f MATCHES "/main\\.cpp$" AND NOT f MATCHES "_fuzz\\.cpp$")
      list(APPEND sources ${f})
    endif()
  endforeach()
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()

# The unit tests of one directory as a GoogleTest program registered with CTest.
function(add_unit_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
endfunction()

# A program's directory: its units as NAME_logic, its main.cpp as the program NAME, and its
# unit tests as NAME_tests.
function(add_program_directory name)
  collect_units(${CMAKE_CURRENT_SOURCE_DIR} sources tests)
  add_library(${name}_logic STATIC ${sources})
  target_link_libraries(${name}_logic PUBLIC board console_core)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_logic program_run)
  add_unit_tests(${name}_tests SOURCES ${tests} LINK ${name}_logic board_testing console_testing)
endfunction()
