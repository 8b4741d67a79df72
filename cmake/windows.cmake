# SPDX-License-Identifier: MIT
# What the Windows build does otherwise: the module's one export, programs
# that need no DLLs of the compiler's beside them, and GoogleTest built from
# Debian's sources (googletest), which ship no Windows build.

# A DLL exports every global symbol unless told which: the header alone.
target_sources(quote-plugin PRIVATE ${CMAKE_CURRENT_LIST_DIR}/quote-plugin.def)
# The C++ and threads libraries linked in, so that a program runs from any folder.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-static>)

# The quote-door build's QUOTE_TESTS asks find_package for GoogleTest; here it
# is built from source, which names its targets GTest::gtest and GTest::gtest_main.
macro(googletest_for_windows)
  set(googletest_source /usr/src/googletest CACHE PATH "GoogleTest's sources")
  if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
    message(FATAL_ERROR "the Windows tests need GoogleTest's sources in ${googletest_source}"
                        " (Debian: googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${googletest_source} googletest EXCLUDE_FROM_ALL SYSTEM)
endmacro()
