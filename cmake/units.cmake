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

# Headers are included by their path from the top of the tree ("board/handshake.h"). A library
# publishes only its own folder: a link to it under an include root of its own in the build
# tree, so a target sees the headers of what it links and no others.
function(publish_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# One folder's library: its units (the tests apart), its folder published, and what it links.
# FOLDER defaults to the current source folder's path from the top of the tree.
function(add_folder_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "PUBLIC;PRIVATE")
  if(NOT arg_FOLDER)
    file(RELATIVE_PATH arg_FOLDER ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  collect_units(${PROJECT_SOURCE_DIR}/${arg_FOLDER} sources unused)
  add_library(${name} STATIC ${sources})
  publish_folder(${name} ${arg_FOLDER})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# A folder's test fakes (FOLDER/testing/*.cpp, the EXCLUDE names left out) as NAME, linking LINK;
# header-only fakes make an interface library. Only where tests are built.
function(add_testing_library name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;EXCLUDE")
  collect_units(${CMAKE_CURRENT_SOURCE_DIR}/testing sources unused)
  foreach(excluded ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${arg_LINK})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_LINK})
  endif()
endfunction()

# The unit tests of one directory as a GoogleTest program registered with CTest, labelled unit
# (ctest -L unit runs the unit tests alone). The tests that count heap allocations
# (foo_allocation_test.cpp) make a program of their own (screen_tests: screen_allocation_tests),
# the only one to link the allocation counter: its global operator new and delete would hide
# the sanitizer's new[]/delete mismatch reports from other tests.
function(add_unit_tests name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  set(counting ${arg_SOURCES})
  list(FILTER counting INCLUDE REGEX "_allocation_test\\.cpp$")
  set(ordinary ${arg_SOURCES})
  list(FILTER ordinary EXCLUDE REGEX "_allocation_test\\.cpp$")
  add_executable(${name} ${ordinary})
  target_link_libraries(${name} PRIVATE ${arg_LINK} GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
  if(counting)
    string(REGEX REPLACE "_tests$" "" counting_name ${name})
    string(APPEND counting_name _allocation_tests)
    add_executable(${counting_name} ${counting})
    target_link_libraries(${counting_name} PRIVATE ${arg_LINK} allocation_counter GTest::gtest_main)
    gtest_discover_tests(${counting_name} DISCOVERY_TIMEOUT 30 PROPERTIES LABELS unit)
  endif()
endfunction()

# A program's directory: its units as NAME_logic, its main.cpp as the program NAME (on the
# Linux terminal and system calls), and its unit tests as NAME_tests.
function(add_program_directory name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC")
  add_folder_library(${name}_logic PUBLIC ${arg_PUBLIC})
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_logic program platform_curses platform_linux)
  collect_units(${CMAKE_CURRENT_SOURCE_DIR} unused tests)
  if(BUILD_TESTING)
    add_unit_tests(${name}_tests SOURCES ${tests} LINK ${name}_logic board_testing program_testing)
  endif()
endfunction()

# A libFuzzer target (configure with clang and -DTCMON_FUZZ=ON, which builds every library with
# coverage and the sanitizers so the fuzzers see inside them).
function(add_fuzzer name source)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "LINK")
  add_executable(${name} ${source})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${arg_LINK})
endfunction()
