# cmake -DPROGRAM=<dayvane> -DVERSION=<x.y> -DWORK=<scratch> -P CheckVersion.cmake
# dayvane --version answers on a terminal without any display and touches no
# folder: with no platform plugin a window would abort the program.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
          HOME=${WORK} XDG_DATA_HOME=${WORK}/data DAYVANE_DIR=${WORK}/appdir
          ${PROGRAM} --version
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out STREQUAL "dayvane ${VERSION}\n")
  message(FATAL_ERROR "dayvane --version gave status ${status}, output '${out}', errors '${err}'")
endif()
file(GLOB made ${WORK}/*)
if(made)
  message(FATAL_ERROR "dayvane --version made ${made}")
endif()
