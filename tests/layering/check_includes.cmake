cmake_minimum_required(VERSION 3.20)
# Every #include "..." of src/ against the table of what each area may use (the USES lists of
# quire_area in the top CMakeLists.txt). Run as: cmake -DSOURCE_DIR=... "-DLAYERING=a=b,c;d=e"
#   -P check_includes.cmake
# An include names an area by its first path component ("engine/picture.h"); a name without a
# directory is a file of the including area or profile.h, which the include path of an area
# built once lacks. An entry of the table is a whole area or one header of it ("console/cp437.h").
foreach(entry IN LISTS LAYERING)
  string(REGEX MATCH "^[^=]+" area "${entry}")
  string(REGEX REPLACE "^[^=]+=" "" uses "${entry}")
  string(REPLACE "," ";" uses "${uses}")
  set(allowed_${area} ${area} ${uses})
  list(APPEND areas ${area})
endforeach()

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" area "${file}")
  if(NOT DEFINED allowed_${area})
    list(APPEND faults "${file}: area ${area} has no entry in the table")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" used "${header}")
    if(NOT used IN_LIST allowed_${area} AND NOT header IN_LIST allowed_${area})
      list(JOIN allowed_${area} ", " names)
      list(APPEND faults "${file} includes \"${header}\": ${area} may use ${names}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes across the layers:\n  ${text}")
endif()
