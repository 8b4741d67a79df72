# SPDX-License-Identifier: MIT
# The ZIP's check (packaging/check_zip.cmake) against true copies and faulty
# ones of the Windows build's ZIP, made from its install rules as cpack does:
# run with cmake -DBUILD=... -DCHECK=... -DSTDCXX_DLL=... -P.
cmake_minimum_required(VERSION 3.25)
include(${BUILD}/CPackConfig.cmake)
set(work ${BUILD}/zip_check_test)
file(REMOVE_RECURSE ${work})
set(folder ${CPACK_PACKAGE_FILE_NAME})

# Each case: its name, what it does to the unpacked folder, the message the
# check must give ("" for a true copy, which must pass).
set(cases
  "true_copy||"
  "readme_in_lf|file(WRITE README.txt \"Text\\nwith LF alone\\r\\n\")|README.txt has a line that ends in LF alone"
  "licence_with_lone_cr|file(APPEND LICENSE.txt \"a lone\\rCR\\r\\n\")|LICENSE.txt has a CR that is not before an LF"
  "readme_unended|file(APPEND README.txt \"no line end\")|README.txt does not end with CR LF"
  "quotes_in_lf|file(WRITE QUOTES.DAT \"Changed.\\n\")|QUOTES.DAT differs from"
  "no_module|file(REMOVE quote-plugin.dll)|holds"
  "one_file_more|file(WRITE quote-door.conf \"home = C:\\\\quotes\\r\\n\")|holds"
  "compiler_dll|file(COPY_FILE ${STDCXX_DLL} quote-plugin.dll)|quote-plugin.dll imports libgcc_s_seh-1.dll")

set(failures "")
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 fault)
  list(GET parts 2 expected)
  set(stage ${work}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${stage}/${folder}
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: cmake --install ${BUILD} failed")
  endif()
  file(WRITE ${stage}/fault.cmake "${fault}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${stage}/fault.cmake WORKING_DIRECTORY ${stage}/${folder})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${stage}/${folder}.zip --format=zip ${folder}
                  WORKING_DIRECTORY ${stage})
  file(WRITE ${stage}/check.cmake "cmake_minimum_required(VERSION 3.25)\n"
             "include(${BUILD}/CPackConfig.cmake)\n"
             "set(CPACK_PACKAGE_FILES ${stage}/${folder}.zip)\ninclude(${CHECK})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${stage}/check.cmake RESULT_VARIABLE status
                  OUTPUT_VARIABLE said ERROR_VARIABLE said)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(expected STREQUAL "" AND NOT status EQUAL 0)
    list(APPEND failures "${name}: a true copy is refused: ${said}")
  elseif(NOT expected STREQUAL "" AND status EQUAL 0)
    list(APPEND failures "${name}: passed, but should be refused with \"${expected}\"")
  elseif(NOT expected STREQUAL "" AND NOT said MATCHES "${expected}")
    list(APPEND failures "${name}: refused, but not with \"${expected}\": ${said}")
  else()
    message(STATUS "${name}: as expected")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${work})
