# Fails when a library's headers are included outside the code that wraps it. Bullet and stb
# are also kept out by their include folders, which only their modules get; SQLite, spdlog, SDL
# and GL headers sit where every target can reach them, so this check is what keeps them in.
# Run by the build (the include_check target): cmake -DROOT=<source dir> -P CheckIncludes.cmake

# library | header pattern (after "#include <") @ where it may appear (path prefixes)
set(rules
  "Bullet|bt[A-Za-z]+\\.h|LinearMath/|BulletCollision/|BulletDynamics/ @ engine/physics/ bench/bench_physics.cpp bench/bench_spawn.cpp"
  "SQLite|sqlite3\\.h @ engine/data/KeyValueStore.cpp tests/"
  "spdlog|spdlog/ @ engine/core/Log.cpp tests/LogCapture.h"
  "stb|stb_[a-z_]+\\.h @ engine/view/VirtualCamera.cpp engine/render/ app/web/StbImplementation.c tests/"
  "SDL|SDL2?/|SDL\\.h @ engine/render/ engine/services/AudioDevice.cpp bench/bench_startup.cpp tests/engine/render/"
  "GL|epoxy/|GL/|GLES[0-9]*/ @ engine/render/ bench/bench_startup.cpp")

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/game/*.h ${ROOT}/game/*.cpp
  ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/app/*.c ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
  ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)

set(problems "")
foreach(source ${sources})
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>.*" "\\1" header "${line}")
    foreach(rule ${rules})
      string(REGEX REPLACE " @ .*" "" head "${rule}")
      string(REGEX REPLACE ".* @ " "" allowed "${rule}")
      string(FIND "${head}" "|" bar)
      string(SUBSTRING "${head}" 0 ${bar} library)
      math(EXPR bar "${bar} + 1")
      string(SUBSTRING "${head}" ${bar} -1 pattern)
      if(NOT header MATCHES "^(${pattern})")
        continue()
      endif()
      set(ok FALSE)
      string(REPLACE " " ";" prefixes "${allowed}")
      foreach(prefix ${prefixes})
        string(FIND "${source}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        string(APPEND problems "  ${source}: <${header}> (${library} belongs in: ${allowed})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "library headers outside the code that wraps them:\n${problems}")
endif()
