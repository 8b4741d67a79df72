# SPDX-License-Identifier: MIT
# Run by cpack after it builds the package: a package whose dependencies
# dpkg-shlibdeps did not find (without dpkg-dev, or without file, CPack only
# warns and leaves them out) is no package.
foreach(deb ${CPACK_PACKAGE_FILES})
  execute_process(COMMAND dpkg-deb --field ${deb} Depends OUTPUT_VARIABLE depends
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT depends MATCHES "libc6 \\(>=")
    message(FATAL_ERROR "${deb} depends on \"${depends}\", without the C library that "
                        "dpkg-shlibdeps finds: install dpkg-dev and file, and build it again")
  endif()
endforeach()
