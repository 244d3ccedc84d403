cmake_minimum_required(VERSION 3.20)
# Renders every man page with all of groff's warnings; any warning or error fails the test.
# Arguments: -DPAGES="a.1;b.1"
find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "groff is needed to render the man pages (scripts/deps installs it)")
endif()
foreach(page IN LISTS PAGES)
  execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${page}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "${page} does not render cleanly (exit ${rc}):\n${out}${err}")
  endif()
  # whatis and apropos must find the page under every name it documents.
  find_program(LEXGROG lexgrog)
  if(LEXGROG)
    execute_process(COMMAND ${LEXGROG} ${page} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${page}: its NAME section cannot be read:\n${out}")
    endif()
  endif()
endforeach()
