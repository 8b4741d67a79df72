# SPDX-License-Identifier: MIT
# How a test program is registered, the same on both systems.
include(GoogleTest)

# A cross build's tests run under its emulator (CMAKE_CROSSCOMPILING_EMULATOR).
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)

# Hands a test program the paths of these modules, each as NAME_PATH
# (wrong-contract-plugin as WRONG_CONTRACT_PLUGIN_PATH), built before it.
function(use_modules target)
  foreach(module ${ARGN})
    string(TOUPPER ${module} define)
    string(REPLACE "-" "_" define ${define})
    target_compile_definitions(${target} PRIVATE ${define}_PATH="$<TARGET_FILE:${module}>")
  endforeach()
  add_dependencies(${target} ${ARGN})
endfunction()

# quote_test(NAME [SOURCES file...] [POSIX file...] [WINDOWS file...]
#            [LIBRARIES lib...] [MODULES module...] [DEPENDS target...]
#            [DEFINITIONS def...] [TIMEOUT seconds] [NO_DISCOVERY])
# One program of GoogleTest tests: SOURCES on every system, POSIX or WINDOWS
# on that system alone; a program with no source on this system is not built.
# Each of its tests is one of ctest's, unless NO_DISCOVERY (a program that
# only runs where its caller says, as console_test below does).
function(quote_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_DISCOVERY" "TIMEOUT"
                        "SOURCES;POSIX;WINDOWS;LIBRARIES;MODULES;DEPENDS;DEFINITIONS")
  if(WIN32)
    set(sources ${arg_SOURCES} ${arg_WINDOWS})
  else()
    set(sources ${arg_SOURCES} ${arg_POSIX})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  if(arg_MODULES)
    use_modules(${name} ${arg_MODULES})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(arg_NO_DISCOVERY)
    return()
  endif()
  set(options)
  if(WIN32)
    # Listing a program's tests under wine may take seconds before the wineserver runs.
    list(APPEND options DISCOVERY_TIMEOUT 120)
  endif()
  if(arg_TIMEOUT)
    list(APPEND options PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  gtest_discover_tests(${name} ${options})
endfunction()

# Wine gives a program a console only under a pseudo-terminal, which script
# makes: the console's tests run there, and elsewhere skip with the reason.
if(WIN32)
  find_program(script_program script)
endif()
function(console_test name program)
  if(script_program)
    add_test(NAME ${name} COMMAND ${script_program} -qec "${emulator} $<TARGET_FILE:${program}> ${ARGN}"
             /dev/null)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT QUOTE_TEST_CONSOLE=1 TIMEOUT 120)
  endif()
endfunction()
