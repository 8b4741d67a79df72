# SPDX-License-Identifier: MIT
# Run by cpack after it builds the ZIP for Windows, or with cmake -P and the
# same CPACK_ variables: each ZIP must hold one folder with exactly the files
# named, its texts with CR LF line ends only and ending in one, the bundled
# quote file byte for byte, and programs that import no DLL but Windows' own
# (no compiler's DLL, which a sysop's machine lacks).
# What the program and the module import today, each part of every Windows
# since Vista; a new one is added once it is known to be.
set(windows_dlls advapi32.dll bcrypt.dll kernel32.dll msvcrt.dll ws2_32.dll)

function(refuse zip message)
  message(FATAL_ERROR "${zip}: ${message}")
endfunction()

foreach(zip ${CPACK_PACKAGE_FILES})
  # cpack puts everything in a folder named as the ZIP is.
  get_filename_component(name ${zip} NAME)
  string(REGEX REPLACE "\\.zip$" "" folder "${name}")
  set(unpacked ${zip}.unpacked)
  file(REMOVE_RECURSE ${unpacked})
  file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${unpacked})
  file(GLOB_RECURSE held RELATIVE ${unpacked} LIST_DIRECTORIES false ${unpacked}/*)
  set(wanted ${CPACK_QUOTE_ZIP_FILES})
  list(TRANSFORM wanted PREPEND ${folder}/)
  list(SORT held)
  list(SORT wanted)
  if(NOT held STREQUAL wanted)
    refuse(${zip} "holds \"${held}\", not \"${wanted}\"")
  endif()

  # Read as hexadecimal bytes, ";"-separated, as text file(READ) drops CRs:
  # what is left once each CR LF is taken out must hold no CR and no LF.
  foreach(text ${CPACK_QUOTE_ZIP_TEXTS})
    file(READ ${unpacked}/${folder}/${text} hex HEX)
    string(REGEX REPLACE "(..)" ";\\1" bytes "${hex}")
    string(REPLACE ";0d;0a" "" rest "${bytes}")
    if(rest MATCHES ";0a")
      refuse(${zip} "${text} has a line that ends in LF alone, not CR LF")
    elseif(rest MATCHES ";0d")
      refuse(${zip} "${text} has a CR that is not before an LF")
    elseif(NOT bytes MATCHES ";0d;0a$")
      refuse(${zip} "${text} does not end with CR LF")
    endif()
  endforeach()

  file(SHA256 ${unpacked}/${folder}/QUOTES.DAT packed)
  file(SHA256 ${CPACK_QUOTE_QUOTES} bundled)
  if(NOT packed STREQUAL bundled)
    refuse(${zip} "QUOTES.DAT differs from ${CPACK_QUOTE_QUOTES}: its bytes must be kept as they are")
  endif()

  foreach(program ${held})
    if(NOT program MATCHES "\\.(exe|dll)$")
      continue()
    endif()
    execute_process(COMMAND ${CPACK_QUOTE_OBJDUMP} -p ${unpacked}/${program}
                    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      refuse(${zip} "${program} cannot be read by ${CPACK_QUOTE_OBJDUMP}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
    foreach(import ${imports})
      string(REPLACE "DLL Name: " "" dll "${import}")
      string(TOLOWER "${dll}" dll)
      if(NOT dll IN_LIST windows_dlls)
        refuse(${zip} "${program} imports ${dll}, which is not Windows' own")
      endif()
    endforeach()
  endforeach()
  file(REMOVE_RECURSE ${unpacked})
  list(JOIN CPACK_QUOTE_ZIP_FILES ", " listed)
  message(STATUS "${zip}: ${listed} in ${folder}/, texts in CR LF, quotes as bundled, "
                 "no DLL but Windows' own")
endforeach()
