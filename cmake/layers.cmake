# The layers of the program, bottom first, and the one table of which layer may include which. Every
# source folder, with its subfolders, belongs to exactly one layer; each layer is one library (vantor_<layer>).
set(VANTOR_LAYERS platform base engine world actors frontend game)

# platform: our stand-ins for the operating system, the timer, DirectX, DirectInput, DirectSound, Bink.
set(VANTOR_LAYER_platform platform)
# base: maths and the geometry engine, the game heap, the system layer, archives, files, saves,
# configuration, utilities and the tick.
set(VANTOR_LAYER_base
    core/math core/memory core/system core/archive core/file core/save core/config core/util)
# engine: code modules, input, sound, movies, the PC display layer, rendering, and the object class tree
# (items, messages, object types and the record of what the engine reads of the hero), which the renderer
# draws and the sound and movies read.
set(VANTOR_LAYER_engine core/modules core/input core/sound core/movie D3d render world/base)
# world: the framework the objects live in: item lists, triggers, the baddies' base and scripts, camera,
# line checks and zones, the line probes and the effects.
set(VANTOR_LAYER_world world core/probe effects)
# actors: the hero, the level's own objects, enemies and bosses.
set(VANTOR_LAYER_actors hero world/objects enemies bosses)
# frontend: the shell's screens, the menus, pause, HUD and training.
set(VANTOR_LAYER_frontend frontend)
# game: the program entry, the game main and its loop, start-up and the table of code modules.
set(VANTOR_LAYER_game core/flow main.cpp)

# The allowed include edges: a layer reaches itself and every layer under it, nothing else.
set(_vantor_below)
foreach(_layer ${VANTOR_LAYERS})
  list(PREPEND _vantor_below ${_layer})
  set(VANTOR_ALLOWS_${_layer} ${_vantor_below})
endforeach()

# Top folders whose .cpp files are not the program's: tests, benchmarks, build trees (build*) and hidden
# folders. Every other .cpp under the source root belongs to exactly one layer.
set(VANTOR_OUTSIDE_LAYERS tests bench)

# An entry named by two layers would put its files in two libraries.
set(_vantor_entries)
foreach(_layer ${VANTOR_LAYERS})
  foreach(_entry ${VANTOR_LAYER_${_layer}})
    if(_entry IN_LIST _vantor_entries)
      message(FATAL_ERROR "cmake/layers.cmake: ${_entry} is listed in two layers")
    endif()
    list(APPEND _vantor_entries ${_entry})
  endforeach()
endforeach()

# The layer of a path relative to the source root, or "" when it is in none. A folder entry holds every
# file beneath it, subfolders included; the longest matching entry wins, so core/flow can be game while
# core is no layer's folder.
function(vantor_layer_of path out)
  set(found "")
  set(best 0)
  foreach(layer ${VANTOR_LAYERS})
    foreach(entry ${VANTOR_LAYER_${layer}})
      string(LENGTH "${entry}" len)
      string(FIND "${path}" "${entry}/" at)
      if(path STREQUAL entry OR at EQUAL 0)
        if(len GREATER best)
          set(found ${layer})
          set(best ${len})
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The files under root that match the patterns (e.g. *.cpp *.h), by layer: sets <prefix>_<layer> (absolute
# paths) for every layer, and <prefix>_none to the .cpp files of no layer (relative to root).
function(vantor_collect_sources root prefix)
  set(patterns ${ARGN})
  # At configure time a new file or folder re-runs the configure; scripts cannot ask for that.
  set(depends CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(depends)
  endif()
  set(globs)
  foreach(pattern ${patterns})
    list(APPEND globs ${root}/${pattern})
  endforeach()
  file(GLOB found RELATIVE ${root} ${depends} ${globs})
  file(GLOB tops RELATIVE ${root} LIST_DIRECTORIES true ${depends} ${root}/*)
  foreach(top ${tops})
    if(NOT IS_DIRECTORY ${root}/${top} OR top IN_LIST VANTOR_OUTSIDE_LAYERS OR top MATCHES "^(build|\\.)")
      continue()
    endif()
    set(globs)
    foreach(pattern ${patterns})
      list(APPEND globs ${root}/${top}/${pattern})
    endforeach()
    file(GLOB_RECURSE below RELATIVE ${root} ${depends} ${globs})
    list(APPEND found ${below})
  endforeach()

  foreach(layer ${VANTOR_LAYERS})
    set(files_${layer})
  endforeach()
  set(none)
  foreach(rel ${found})
    vantor_layer_of(${rel} layer)
    if(layer)
      list(APPEND files_${layer} ${root}/${rel})
    elseif(rel MATCHES "\\.cpp$")
      list(APPEND none ${rel})
    endif()
  endforeach()
  foreach(layer ${VANTOR_LAYERS})
    set(${prefix}_${layer} ${files_${layer}} PARENT_SCOPE)
  endforeach()
  set(${prefix}_none ${none} PARENT_SCOPE)
endfunction()

# Stops with the .cpp files that no layer builds, which would otherwise be silently left out.
function(vantor_refuse_unlayered)
  if(ARGN)
    list(JOIN ARGN "\n  " names)
    message(FATAL_ERROR "Sources that belong to no layer (add their folder to a layer in cmake/layers.cmake, "
                        "or move them):\n  ${names}\n")
  endif()
endfunction()
