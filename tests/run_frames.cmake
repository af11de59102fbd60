# The game on the demo data, headless on the fixed tick with no input at all: every frame it shows is
# counted, the logo movies', the legal notice's and the title's too. A run limit ends the run wherever it
# falls, one screenshot frame gives one picture, and the legal notice ends after its ticks, the title
# standing after it.
set(ENV{VANTOR_PLATFORM} null)
set(ENV{VANTOR_FIXED_TICK} 1)
unset(ENV{VANTOR_REPLAY})
unset(ENV{VANTOR_RECORD})

function(run_game dir frames shots)
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND ${MAKE_DEMO} ${dir} RESULT_VARIABLE made OUTPUT_QUIET)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "make_demo_data failed: ${made}")
  endif()
  set(ENV{VANTOR_FRAMES} ${frames})
  set(ENV{VANTOR_SHOTS} ${shots})
  execute_process(COMMAND ${VANTOR} WORKING_DIRECTORY ${dir} RESULT_VARIABLE code TIMEOUT 300
                  ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "vantor with VANTOR_FRAMES=${frames} exited with ${code}: ${err}")
  endif()
endfunction()

# Frame 400 falls in the legal notice; the first frame is a movie's.
run_game(${DIR}/limit 400 1)
file(GLOB shots ${DIR}/limit/scrn*.bmp)
list(LENGTH shots count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "VANTOR_SHOTS=1 wrote ${count} screenshots: ${shots}")
endif()

# The legal notice lasts 181 ticks, a tick a frame here, and ends before frame 500 with no key pressed; the
# title then stands, the same picture at every frame, until Return, pressed only at frame 600, takes the
# front end on to its main menu. (Had the notice not ended, it would have let that Return go unseen.)
file(REMOVE_RECURSE ${DIR}/title)
file(WRITE ${DIR}/return.trace "VTRACE 1\n600 k1c\n602\n")
set(ENV{VANTOR_REPLAY} ${DIR}/return.trace)
run_game(${DIR}/title 700 500,599,699)
foreach(shot scrn0001 scrn0002 scrn0003)
  if(NOT EXISTS ${DIR}/title/${shot}.bmp)
    message(FATAL_ERROR "no ${shot}.bmp: the run did not show frames 500, 599 and 699")
  endif()
  file(SHA256 ${DIR}/title/${shot}.bmp ${shot})
endforeach()
if(NOT scrn0001 STREQUAL scrn0002)
  message(FATAL_ERROR "the picture changed between frames 500 and 599, with no key pressed")
endif()
if(scrn0002 STREQUAL scrn0003)
  message(FATAL_ERROR "Return at frame 600 did not leave the title: the legal notice had not ended")
endif()
