cmake_minimum_required(VERSION 3.20)
# Builds the Debian package of a build tree with cpack, unpacks it into a temporary root, checks
# that every program and man page is in it and that its dependencies were filled in, and runs
# programs from there.
# Arguments: -DBUILD_DIR= -DWORK_DIR= -DPROGRAMS="a;b" -DPAGES="a.1.gz;b.1.gz" -DFIXTURE=file.ans
foreach(tool cpack dpkg-deb dpkg-shlibdeps)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(FATAL_ERROR "${tool} is needed to build and check the package")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${found_cpack} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
                        -B ${WORK_DIR}/out
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK_DIR}/out/*.deb)
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack failed (exit ${rc}, ${count} packages):\n${out}${err}")
endif()

execute_process(COMMAND ${found_dpkg-deb} -f ${debs} Package Depends
                RESULT_VARIABLE rc OUTPUT_VARIABLE fields)
if(NOT rc EQUAL 0 OR NOT fields MATCHES "Package: quire" OR NOT fields MATCHES "Depends: [^\n]*libc6")
  message(FATAL_ERROR "the package's control fields lack its name or its dependencies:\n${fields}")
endif()

set(root ${WORK_DIR}/root)
execute_process(COMMAND ${found_dpkg-deb} -x ${debs} ${root} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot unpack ${debs}")
endif()
foreach(program IN LISTS PROGRAMS)
  if(NOT EXISTS ${root}/usr/bin/${program})
    message(FATAL_ERROR "the package lacks /usr/bin/${program}")
  endif()
endforeach()
find_program(found_gzip gzip REQUIRED)
foreach(page IN LISTS PAGES)
  if(NOT EXISTS ${root}/usr/share/man/man1/${page})
    message(FATAL_ERROR "the package lacks the man page ${page}")
  endif()
  # Compressed whole: the first request of a page is a title or a .so pointing at one.
  execute_process(COMMAND ${found_gzip} -dc ${root}/usr/share/man/man1/${page}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text)
  if(NOT rc EQUAL 0 OR NOT text MATCHES "(^|\n)\\.(TH|so man1/)")
    message(FATAL_ERROR "the man page ${page} does not decompress to a page")
  endif()
endforeach()

# The programs run from where the package put them.
execute_process(COMMAND ${root}/usr/bin/quire-play --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: quire-play ")
  message(FATAL_ERROR "the packaged quire-play --help failed (exit ${rc}):\n${out}${err}")
endif()
if("quire-dump-os2" IN_LIST PROGRAMS)
  execute_process(COMMAND ${root}/usr/bin/quire-dump-os2 ${FIXTURE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^{\"cursor\":\\[")
    message(FATAL_ERROR "the packaged quire-dump-os2 failed (exit ${rc}):\n${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
