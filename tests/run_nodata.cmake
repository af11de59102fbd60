# The game in a folder whose data.pkr is missing, empty, cut short or damaged: it must exit non-zero
# and name the file and its folder on standard error; where the archive cannot be opened at all it must
# create nothing in the folder.
set(ENV{VANTOR_PLATFORM} null)
set(ENV{VANTOR_FIXED_TICK} 1)
set(ENV{VANTOR_FRAMES} 600)  # a guard: a game that went on regardless ends
unset(ENV{VANTOR_REPLAY})
unset(ENV{VANTOR_RECORD})
unset(ENV{VANTOR_SHOTS})

file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${MAKE_DEMO} ${DIR}/good RESULT_VARIABLE made OUTPUT_QUIET)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_demo_data failed: ${made}")
endif()
file(SIZE ${DIR}/good/data.pkr size)

foreach(case missing empty short damaged)
  set(dir ${DIR}/${case})
  file(MAKE_DIRECTORY ${dir})
  if(case STREQUAL "empty")
    file(WRITE ${dir}/data.pkr "")
  elseif(case STREQUAL "short")
    math(EXPR half "${size} / 2")
    execute_process(COMMAND head -c ${half} ${DIR}/good/data.pkr OUTPUT_FILE ${dir}/data.pkr)
  elseif(case STREQUAL "damaged")
    # The members' data zeroed from the second kilobyte to 8 KiB before the end, the archive's own
    # records at its start and end left as they were.
    file(COPY ${DIR}/good/ DESTINATION ${dir})
    math(EXPR count "${size} - 2048 - 8192")
    execute_process(COMMAND dd if=/dev/zero of=${dir}/data.pkr bs=1 seek=2048 count=${count} conv=notrunc
                    RESULT_VARIABLE zeroed OUTPUT_QUIET ERROR_QUIET)
    if(NOT zeroed EQUAL 0)
      message(FATAL_ERROR "could not damage the archive: ${zeroed}")
    endif()
  endif()
  file(GLOB before RELATIVE ${dir} ${dir}/*)
  execute_process(COMMAND ${VANTOR} WORKING_DIRECTORY ${dir} RESULT_VARIABLE code TIMEOUT 300
                  ERROR_VARIABLE err OUTPUT_QUIET)
  if(code EQUAL 0)
    message(FATAL_ERROR "${case} data.pkr: vantor exited 0: ${err}")
  endif()
  string(FIND "${err}" "${dir}/data.pkr" named)
  if(named EQUAL -1)
    message(FATAL_ERROR "${case} data.pkr: standard error does not name ${dir}/data.pkr: ${err}")
  endif()
  if(NOT case STREQUAL "damaged")
    file(GLOB after RELATIVE ${dir} ${dir}/*)
    if(NOT after STREQUAL before)
      message(FATAL_ERROR "${case} data.pkr: the game made files in the folder: ${before} became ${after}")
    endif()
  endif()
endforeach()
