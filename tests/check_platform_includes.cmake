# Fails when a platform source includes a header of a game folder.
file(GLOB files ${DIR}/*.h ${DIR}/*.cpp)
foreach(f ${files})
  file(STRINGS ${f} lines REGEX "#include \"(core|D3d|render|world|effects|hero|enemies|bosses|frontend)/")
  if(lines)
    message(FATAL_ERROR "${f} includes a game header: ${lines}")
  endif()
endforeach()
