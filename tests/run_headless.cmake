# Writes the demo data and runs the game in it headless for a few frames, replaying the taps that take the
# front end to the first level; fails on a non-zero exit, and
# unless the first level's trigger file was loaded, its objects created (its exit script too) and the level
# ended through its command point once the hero was through its gate, and the second level made its
# objects and its pickup, set its camera and drew a frame.
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${MAKE_DEMO} ${DIR} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_demo_data failed: ${made}")
endif()
set(ENV{VANTOR_PLATFORM} null)
# The logo movies and the front end take about 600 frames, the first level about a second of ticks (some
# 70 frames when each frame takes a tick) and its save question 20.
set(ENV{VANTOR_FRAMES} 724)
set(ENV{VANTOR_TRACE} 1)
set(ENV{VANTOR_SHOTS} 719)  # a frame of the second level, which must have drawn something
set(ENV{VANTOR_REPLAY} ${CMAKE_CURRENT_LIST_DIR}/replay/shell.trace)
execute_process(COMMAND ${VANTOR} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE code TIMEOUT 300
                ERROR_VARIABLE traces)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "vantor exited with ${code}")
endif()
foreach(expected "Loading Trigger File: l1a1_t.trg" "Creating MANIPOB \\(Normal\\)" "Creating SWITCH \\(Normal\\)"
                 "Creating PLATFORM \\(Normal\\)" "Creating SCRIPTONLYBADDY \\(Normal\\)"
                 "Loading Trigger File: l1a3_t.trg" "SetCamDistXZ" "Creating POWERUP \\[Type=14\\]"
                 "Executing Restart Node: Re_Start_death"
                 "Sending pulse to node 4\n[^\n]*Node: 4 \\*\\*\nPlaySound\\(1\\)\nLoadNewTrg\\(l1a3_t\\)")
  if(NOT traces MATCHES "${expected}")
    message(FATAL_ERROR "the headless run did not trace \"${expected}\"")
  endif()
endforeach()
if(NOT EXISTS ${DIR}/scrn0001.bmp)
  message(FATAL_ERROR "the headless run drew no frame to take a screenshot of at frame 120")
endif()
