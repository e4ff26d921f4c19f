# Fails when a text of the programs has no finished translation: for each of
# translations/dayvane_en.ts and dayvane_zh_TW.ts, lupdate brings a copy up to
# date with the sources (a text it did not hold comes in unfinished), then no
# message of the copy may be unfinished or have an empty translation.
#   cmake -DSOURCE=<tree> -DLUPDATE=<lupdate> -DWORK=<folder> -P CheckTranslations.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
foreach(language en zh_TW)
  set(ts "${WORK}/dayvane_${language}.ts")
  file(COPY_FILE "${SOURCE}/translations/dayvane_${language}.ts" "${ts}")

  execute_process(
    COMMAND "${LUPDATE}" -silent -no-obsolete -locations none -source-language zh_TW -target-language ${language}
            -I . -extensions cpp,h app core password backup convert tools platform recordstore sync transfer -ts "${ts}"
    WORKING_DIRECTORY "${SOURCE}"
    RESULT_VARIABLE status
    ERROR_VARIABLE lupdate_noise)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lupdate failed (${status}):\n${lupdate_noise}")
  endif()

  file(READ "${ts}" text)
  # CMake lists are split at semicolons: none may stay in the text.
  string(REPLACE ";" "," text "${text}")
  # One message per match: its source and its translation element.
  string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation[^>]*>[^<]*</translation>|<source>[^<]*</source>[^<]*<translation[^>]*/>"
         messages "${text}")
  string(REGEX MATCHALL "<message" all "${text}")
  list(LENGTH all count)
  list(LENGTH messages matched)
  if(NOT count EQUAL matched)
    message(FATAL_ERROR "${count} messages in the translation file, ${matched} of them understood")
  endif()

  set(missing "")
  foreach(m IN LISTS messages)
    if(m MATCHES "type=\"unfinished\"" OR m MATCHES "<translation[^>]*/>" OR m MATCHES "<translation[^>]*></translation>")
      string(REGEX REPLACE ".*<source>([^<]*)</source>.*" "\\1" source "${m}")
      string(APPEND missing "  ${source}\n")
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "Texts without a finished ${language} translation "
                        "(scripts/update-translations.sh and translations/english.tsv):\n${missing}")
  endif()
  message(STATUS "${language}: ${count} texts, every one translated")
endforeach()
