# fanus play --capture under the virtual X server: N frames as "DIR/0000 shot.png" on, and a
# second run writes into DIR1.
#   cmake -DFANUS=<program> -DXVFB_RUN=<xvfb-run> -DWORK=<scratch folder> -DDATA=<data> -P RunCapture.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(run 1 2)
  execute_process(
    COMMAND ${XVFB_RUN} -a -s "-screen 0 540x960x24" ${FANUS} play --data ${DATA} --save ${WORK}/save.db
            --capture ${WORK}/Shots --frames 3
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "capture run ${run}: exit ${rc}\n${out}${err}")
  endif()
endforeach()
foreach(dir Shots Shots1)
  file(GLOB shots RELATIVE ${WORK}/${dir} ${WORK}/${dir}/*)
  list(SORT shots)
  if(NOT shots STREQUAL "0000 shot.png;0001 shot.png;0002 shot.png")
    message(FATAL_ERROR "${dir} holds '${shots}'")
  endif()
endforeach()
