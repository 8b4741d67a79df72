# SPDX-License-Identifier: MIT
# The ZIP for Windows sysops, built by "cpack -G ZIP" from the install rules:
# one folder with the program, the module, the bundled quotes, a README.txt of
# the door's set-up and the licence, its texts with CR LF line ends and the
# quote file's bytes as they are. packaging/check_zip.cmake checks each ZIP
# that cpack builds.
set(zip_texts ${PROJECT_BINARY_DIR}/zip_texts)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${zip_texts}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${zip_texts}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${zip_texts}/README.txt ${zip_texts}/LICENSE.txt ${PROJECT_SOURCE_DIR}/data/QUOTES.DAT
        DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME quote-door)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
# What the checks compare the ZIP with, handed to them through CPack's configuration.
set(CPACK_QUOTE_ZIP_FILES quote-door.exe quote-plugin.dll QUOTES.DAT README.txt LICENSE.txt)
set(CPACK_QUOTE_ZIP_TEXTS README.txt LICENSE.txt)
set(CPACK_QUOTE_QUOTES ${PROJECT_SOURCE_DIR}/data/QUOTES.DAT)
set(CPACK_QUOTE_OBJDUMP ${CMAKE_OBJDUMP})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/check_zip.cmake)
include(CPack)
