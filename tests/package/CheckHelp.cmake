# cmake -DPROGRAM=<dayvane> -DWORK=<scratch> -P CheckHelp.cmake
# dayvane --help prints its usage on a terminal without any display and
# touches no folder: not the application directory, not the home.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          HOME=${WORK} XDG_DATA_HOME=${WORK}/data XDG_CONFIG_HOME=${WORK}/config
          DAYVANE_DIR=${WORK}/appdir
          ${PROGRAM} --help
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dayvane --help gave status ${status}, errors '${err}'")
endif()
foreach(word "Usage: dayvane" "MMDDYYYY" "--version" "--help")
  string(FIND "${out}" "${word}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "dayvane --help does not name ${word}:\n${out}")
  endif()
endforeach()
file(GLOB made ${WORK}/*)
if(made)
  message(FATAL_ERROR "dayvane --help made ${made}")
endif()
