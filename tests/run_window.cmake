# Runs the game on the demo data in a window of a virtual X display (xvfb-run), through the front end into
# the first levels: the OpenGL device must draw in the window's own context and present through it, and
# the game must exit 0.
file(REMOVE_RECURSE ${DIR})
execute_process(COMMAND ${MAKE_DEMO} ${DIR} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_demo_data failed: ${made}")
endif()
set(ENV{VANTOR_PLATFORM} "")
set(ENV{VANTOR_FRAMES} 644)
set(ENV{VANTOR_SHOTS} 639)
# The taps that take the front end to the first level.
set(ENV{VANTOR_REPLAY} ${CMAKE_CURRENT_LIST_DIR}/replay/shell.trace)
set(ENV{SDL_AUDIODRIVER} dummy)
# The X server's and Mesa's allocations that live until exit are not the game's.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
execute_process(COMMAND ${XVFB_RUN} -a -s "-screen 0 800x600x24" ${VANTOR} WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE code TIMEOUT 300 OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "vantor in a window exited with ${code}:\n${out}\n${err}")
endif()
if(NOT err MATCHES "3D device: OpenGL \\([^\n]*\\), in the window")
  message(FATAL_ERROR "the OpenGL device did not draw in the window's context:\n${err}")
endif()
if(NOT EXISTS ${DIR}/scrn0001.bmp)
  message(FATAL_ERROR "the windowed run drew no frame to take a screenshot of at frame 40")
endif()
