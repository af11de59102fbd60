# The layers of the program, bottom first, and the one table of which layer may include which. Every
# source folder belongs to exactly one layer; each layer is one library (vantor_<layer>).
set(VANTOR_LAYERS platform base subsystems game)

# platform: our stand-ins for the operating system, the timer, DirectX, DirectInput, DirectSound, Bink.
set(VANTOR_LAYER_platform platform)
# base: maths and the geometry engine, the game heap, the system layer, archives, files, saves,
# configuration, utilities and the tick.
set(VANTOR_LAYER_base
    core/math core/memory core/system core/archive core/file core/save core/config core/util)
# subsystems: code modules, input, sound, movies, the line probes, the PC display layer, rendering, the world,
# effects, the hero, enemies, bosses and the front end.
set(VANTOR_LAYER_subsystems
    core/modules core/input core/sound core/movie core/probe D3d render world effects hero enemies bosses frontend)
# game: the program entry, the game main and its loop, start-up and the table of code modules.
set(VANTOR_LAYER_game core/flow main.cpp)

# The allowed include edges: a layer reaches itself and the layers listed, nothing else.
set(VANTOR_ALLOWS_platform platform)
set(VANTOR_ALLOWS_base base platform)
set(VANTOR_ALLOWS_subsystems subsystems base platform)
set(VANTOR_ALLOWS_game game subsystems base platform)
