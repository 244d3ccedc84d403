cmake_minimum_required(VERSION 3.20)
# The layering check itself, on small trees of its own: what it must refuse and what it must let
# through. Run as: cmake -DCHECKER=.../check_includes.cmake -DWORK_DIR=... -P check_checker.cmake
# Each case: a table (rows separated by blanks), the files built once and per profile, the files
# ("path|text", \n for a line break) and the fault expected (a regular expression; "" to pass).

set(failures "")
set(case_number 0)
function(layering_case what)
  cmake_parse_arguments(CASE "" "EXPECT;LAYERING;ONCE;PROFILED" "FILES" ${ARGN})
  math(EXPR n "${case_number} + 1")
  set(case_number ${n} PARENT_SCOPE)
  set(root ${WORK_DIR}/case-${n})
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS CASE_FILES)
    string(REGEX MATCH "^[^|]+" path "${entry}")
    string(REGEX REPLACE "^[^|]+\\|" "" text "${entry}")
    string(REPLACE "\\n" "\n" text "${text}")
    file(WRITE ${root}/src/${path} "${text}\n")
  endforeach()
  foreach(list LAYERING ONCE PROFILED)
    string(REPLACE " " ";" CASE_${list} "${CASE_${list}}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} "-DLAYERING=${CASE_LAYERING}"
                          "-DONCE_FILES=${CASE_ONCE}" "-DPROFILED_FILES=${CASE_PROFILED}"
                          -P ${CHECKER}
                  RESULT_VARIABLE result ERROR_VARIABLE err OUTPUT_VARIABLE out)
  string(REGEX REPLACE "[ \n\t]+" " " said "${err}")
  if("${CASE_EXPECT}" STREQUAL "")
    if(NOT result EQUAL 0)
      set(failures "${failures}\n  ${what}: refused, but should pass:\n${err}" PARENT_SCOPE)
    endif()
  elseif(result EQUAL 0)
    set(failures "${failures}\n  ${what}: passed, but should say ${CASE_EXPECT}" PARENT_SCOPE)
  elseif(NOT said MATCHES "${CASE_EXPECT}")
    set(failures "${failures}\n  ${what}: should say ${CASE_EXPECT}, said:\n${err}" PARENT_SCOPE)
  endif()
endfunction()

layering_case("an angle-bracket include of an area not used"
  LAYERING "support= browse=support"
  FILES "support/a.h|#include <browse/entry.h>" "browse/entry.h|"
  EXPECT "support/a.h includes browse/entry.h")
layering_case("a quoted include of an area not used"
  LAYERING "support= browse=support"
  FILES "support/a.h|#include \"browse/entry.h\"" "browse/entry.h|"
  EXPECT "support/a.h includes browse/entry.h")
layering_case("a relative include into an area not used"
  LAYERING "support= browse=support"
  FILES "support/a.cpp|#include \"../browse/entry.h\"" "browse/entry.h|"
  EXPECT "support/a.cpp includes ../browse/entry.h \\(browse/entry.h\\)")
layering_case("an angle-bracket include of a missing header of an area"
  LAYERING "support= browse=support"
  FILES "support/a.h|#include <browse/gone.h>" "browse/entry.h|"
  EXPECT "support/a.h includes browse/gone.h")
layering_case("the system's headers, the area's own and the areas used"
  LAYERING "support= browse=support"
  FILES "support/a.h|#include <vector>\\n#include <sys/ioctl.h>\\n#include \"b.h\""
        "support/b.h|" "browse/entry.h|#include <support/a.h>\\n#include \"support/b.h\""
  EXPECT "")
layering_case("one header of an area"
  LAYERING "console= engine=console/cp437.h"
  FILES "engine/a.cpp|#include \"console/cp437.h\"\\n#include \"console/tty.h\""
        "console/cp437.h|" "console/tty.h|"
  EXPECT "engine/a.cpp includes console/tty.h")
layering_case("a main's own row lets only that file use more"
  LAYERING "formats= player= player/quire_play_main.cpp=formats/sauce.h"
  FILES "player/quire_play_main.cpp|#include \"formats/sauce.h\""
        "player/interpreter.cpp|#include \"formats/sauce.h\"" "formats/sauce.h|"
  EXPECT "player/interpreter.cpp includes formats/sauce.h")
layering_case("a file of an area without a row"
  LAYERING "support="
  FILES "stray/a.h|"
  EXPECT "stray/a.h: area stray has no entry in the table")
layering_case("compiled once, reading profile.h through a header of another area"
  LAYERING "support= player=support"
  ONCE "player/pacer.cpp"
  FILES "player/pacer.cpp|#include \"support/text.h\"" "support/text.h|#include \"profile.h\""
  EXPECT "player/pacer.cpp is compiled once for both profiles but reads profile.h through support/text.h")
layering_case("compiled for each profile, never reading profile.h"
  LAYERING "support= player=support"
  PROFILED "player/pacer.cpp player/interpreter.cpp"
  FILES "player/pacer.cpp|#include \"support/heapstring.h\"" "support/heapstring.h|"
        "player/interpreter.cpp|#include \"interpreter.h\"" "player/interpreter.h|#include <profile.h>"
  EXPECT "player/pacer.cpp is compiled for each profile but never reads profile.h")
layering_case("each file built as what it reads"
  LAYERING "support= player=support"
  ONCE "player/pacer.cpp" PROFILED "player/interpreter.cpp"
  FILES "player/pacer.cpp|#include \"support/heapstring.h\"" "support/heapstring.h|"
        "player/interpreter.cpp|#include \"support/text.h\"" "support/text.h|#include \"profile.h\""
  EXPECT "")

if(failures)
  message(FATAL_ERROR "The layering check went wrong:${failures}")
endif()
