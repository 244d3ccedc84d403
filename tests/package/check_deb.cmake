cmake_minimum_required(VERSION 3.20)
# Builds the Debian package of a build tree with cpack, unpacks it into a temporary root, checks
# that every program, command link, man page, the copyright file, the changelog and the examples
# are in it and that its dependencies were filled in, and runs programs from there.
# Arguments: -DBUILD_DIR= -DWORK_DIR= -DPROGRAMS="a;b" -DPAGES="a.1.gz;b.1.gz" -DFIXTURE=file.ans
#            -DLINKS="command=program;..." -DEXAMPLES="a.ans;..." -DSOURCE_DIR=
foreach(tool cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog man setsid)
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

# The commands are relative links to the programs beside them, and man finds their pages under
# the same names.
foreach(link IN LISTS LINKS)
  string(REPLACE "=" ";" pair ${link})
  list(GET pair 0 command)
  list(GET pair 1 program)
  if(NOT IS_SYMLINK ${root}/usr/bin/${command})
    message(FATAL_ERROR "the package lacks the command link /usr/bin/${command}")
  endif()
  file(READ_SYMLINK ${root}/usr/bin/${command} target)
  if(NOT target STREQUAL program OR NOT EXISTS ${root}/usr/bin/${program})
    message(FATAL_ERROR "/usr/bin/${command} points at '${target}', not at ${program}")
  endif()
  execute_process(COMMAND ${found_man} -M ${root}/usr/share/man -P cat ${command}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(TOUPPER "${command}" title)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^${title}\\(1\\)" OR NOT out MATCHES "NAME\n +${command}, ")
    message(FATAL_ERROR "man ${command} does not show its page (exit ${rc}):\n${out}${err}")
  endif()
endforeach()

# Debian's tools read the copyright file plain and the changelog compressed, and the changelog
# names the package's own version.
set(doc ${root}/usr/share/doc/quire)
file(READ ${doc}/copyright copyright)
if(NOT copyright MATCHES "^Format: [^\n]+copyright-format/1\\.0/\n" OR
   NOT copyright MATCHES "\nFiles: \\*\n")
  message(FATAL_ERROR "${doc}/copyright is not a machine-readable copyright file")
endif()
# The package's licence, with its text, and the licences of the libraries its programs link.
file(READ ${SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Permission is hereby granted[^\n]*" granted "${licence}")
foreach(needed "\nLicense: Expat\n" "\nLicense: Expat\n Permission is hereby granted"
               "\n  libarchive \\(libarchive13\\): BSD-2-clause\n"
               "\n  libpng \\(libpng16-16\\): libpng\n" "\n  zlib \\(zlib1g\\): Zlib\n")
  if(NOT copyright MATCHES "${needed}")
    message(FATAL_ERROR "${doc}/copyright does not say '${needed}'")
  endif()
endforeach()
# Every package the programs' libraries come from (the Depends that dpkg-shlibdeps filled in) is
# named there with its licence, so a library linked later cannot go unnamed.
execute_process(COMMAND ${found_dpkg-deb} -f ${debs} Depends OUTPUT_VARIABLE depends
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE " *\\([^)]*\\)" "" depends "${depends}")
string(REGEX REPLACE " *[,|] *" ";" depends "${depends}")
# The sanitizers' runtimes come only with a sanitizer build, which is never shipped.
list(FILTER depends EXCLUDE REGEX "^lib(a|ub|l|t|hwa)san[0-9]*$")
foreach(dependency IN LISTS depends)
  string(FIND "${copyright}" " (${dependency}): " named_at)
  if(named_at LESS 0)
    message(FATAL_ERROR "${doc}/copyright does not name ${dependency}, which the package depends "
                        "on, with its licence")
  endif()
endforeach()
string(FIND "${copyright}" " ${granted}\n" granted_at)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) 2026 the quire authors\n" OR
   granted STREQUAL "" OR granted_at LESS 0)
  message(FATAL_ERROR "LICENSE is not the MIT licence of the quire authors the copyright file holds")
endif()
execute_process(COMMAND ${found_dpkg-deb} -f ${debs} Version OUTPUT_VARIABLE version
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${found_gzip} -dc ${doc}/changelog.gz OUTPUT_FILE ${WORK_DIR}/changelog
                RESULT_VARIABLE rc)
execute_process(COMMAND ${found_dpkg-parsechangelog} -l ${WORK_DIR}/changelog -S Version
                RESULT_VARIABLE rc2 OUTPUT_VARIABLE logged OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT logged STREQUAL version)
  message(FATAL_ERROR
          "the changelog's version '${logged}' is not the package's '${version}' ${err}")
endif()
foreach(example IN LISTS EXAMPLES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${doc}/examples/${example}
                          ${SOURCE_DIR}/examples/${example} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the package's examples/${example} is missing or not the source's")
  endif()
endforeach()

# The programs run from where the package put them, each in a session of its own: they write to
# their controlling terminal when they have one, and the caller's is not theirs to draw on.
set(detached ${found_setsid} --wait)
execute_process(COMMAND ${detached} ${root}/usr/bin/quire-play --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^usage: quire-play ")
  message(FATAL_ERROR "the packaged quire-play --help failed (exit ${rc}):\n${out}${err}")
endif()
if("quire-dump-os2" IN_LIST PROGRAMS)
  execute_process(COMMAND ${detached} ${root}/usr/bin/quire-dump-os2 ${FIXTURE}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^{\"cursor\":\\[")
    message(FATAL_ERROR "the packaged quire-dump-os2 failed (exit ${rc}):\n${out}${err}")
  endif()
endif()
# zoetrope through its link, without a file: its banner and usage.
if(LINKS MATCHES "zoetrope=")
  execute_process(COMMAND ${detached} ${root}/usr/bin/zoetrope RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err INPUT_FILE /dev/null)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "usage: zoetrope ")
    message(FATAL_ERROR "the packaged zoetrope command failed (exit ${rc}):\n${out}${err}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
