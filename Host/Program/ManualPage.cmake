# Makes the manual page of an installed filterhost, run by `cmake --install`:
# help2man reads the installed program's --help and --version, and takes the sections
# ENVIRONMENT, FILES and EXAMPLES from filterhost.h2m (made from filterhost.h2m.in) and
# FILTERS from what the installed program says of each installed filter (`help`), so that
# the page says what the installation does. The page names the installation's folders
# relative to it (PREFIX, as FILES says), so that it stays true of a tree moved elsewhere,
# and holds no staging folder (DESTDIR).
#
# Set by the caller: help2man, pages_dir (a folder of the build for the pages),
# sections (the configured filterhost.h2m), program_dir, plugins_dir and man_dir (the
# installation's folders, relative to its prefix).

set(installation "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(program "${installation}/${program_dir}/filterhost")
string(SHA1 name "${installation}")
set(work "${pages_dir}/${name}")
file(MAKE_DIRECTORY "${work}")

# The installed filters alone, whatever the installing user's environment names.
set(clean_environment "${CMAKE_COMMAND}" -E env --unset=WENDALE_PLUGIN_PATH --unset=XDG_DATA_HOME "HOME=${work}")
execute_process(COMMAND ${clean_environment} "${program}" list OUTPUT_VARIABLE listed RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the installed filterhost could not list its filters")
endif()
string(REGEX MATCHALL "(^|\n)[^ \n][^\n]*  \\(" headers "${listed}")

set(filters "[FILTERS]\nEach installed filter as \\fBfilterhost help\\fR \\fIfilter\\fR describes it.\n")
foreach(header IN LISTS headers)
  string(REGEX REPLACE "^\n?(.*)  \\($" "\\1" filter "${header}")
  execute_process(COMMAND ${clean_environment} "${program}" help "${filter}" OUTPUT_VARIABLE help
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the installed filterhost could not describe \"${filter}\"")
  endif()
  string(REPLACE "${installation}/" "PREFIX/" help "${help}")
  # As roff text: backslashes and minus signs escaped, no line taken for a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND filters ".SS \"${filter}\"\n.nf\n${help}.fi\n")
endforeach()

file(READ "${sections}" text)
file(WRITE "${work}/filterhost.h2m" "${text}\n${filters}")

set(page "${work}/filterhost.1")
execute_process(COMMAND "${help2man}" --no-info --no-discard-stderr
    "--name=runs image filters on image files" "--include=${work}/filterhost.h2m"
    "--output=${page}" "${program}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not make the manual page from the installed filterhost")
endif()
# --help names the installation's plug-in folder as the program finds it: here PREFIX.
file(READ "${page}" text)
string(REPLACE "-" "\\-" written "${installation}/${plugins_dir}")
string(REPLACE "-" "\\-" relative "PREFIX/${plugins_dir}")
string(REPLACE "${written}" "${relative}" text "${text}")
file(WRITE "${page}" "${text}")
file(INSTALL "${page}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${man_dir}/man1")
