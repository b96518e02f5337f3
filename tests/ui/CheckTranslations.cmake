# SPDX-License-Identifier: MIT
# The translation files are as lupdate writes them for the sources, and complete:
#   cmake -DLUPDATE=... -DROOT=<source dir> -DWORK=<scratch dir> -DSOURCES=<list file>
#         -DTS_FILES="a.ts;b.ts" -P CheckTranslations.cmake
# lupdate runs on copies without locations (their line numbers are no part of the check), and each
# file, its locations left out, must equal its copy.
file(STRINGS "${SOURCES}" sources)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(copies "")
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  file(COPY "${ts}" DESTINATION "${WORK}")
  list(APPEND copies "${WORK}/${name}")
endforeach()
execute_process(COMMAND "${LUPDATE}" -silent -locations none -no-obsolete ${sources} -I "${ROOT}"
                        -ts ${copies}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status})")
endif()
set(problems "")
foreach(ts IN LISTS TS_FILES)
  get_filename_component(name "${ts}" NAME)
  file(READ "${ts}" kept)
  string(REGEX REPLACE "[ ]*<location [^\n]*\n" "" kept "${kept}")
  file(READ "${WORK}/${name}" current)
  if(NOT kept STREQUAL current)
    string(APPEND problems "\n  ${name} is not as lupdate writes it for the sources now: run "
                           "the target update_translations and translate what it adds")
  endif()
  string(REGEX MATCHALL "type=\"(unfinished|vanished|obsolete)\"" open "${kept}")
  list(LENGTH open count)
  if(count GREATER 0)
    string(APPEND problems "\n  ${name}: ${count} texts unfinished or obsolete")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "The translations:${problems}")
endif()
