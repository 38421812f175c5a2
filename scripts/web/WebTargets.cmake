# The web build's dependencies under the names the desktop build finds them by: Bullet, SQLite
# and SDL2 from the cache folder scripts/web/build-deps.sh fills, the header-only libraries from
# the system through that folder's links (never /usr/include itself, whose C headers would
# shadow emscripten's).
set(RUBBLE_WEB_DEPS "$ENV{HOME}/.cache/rubble-web" CACHE PATH "Web dependency cache")
set(_prefix "${RUBBLE_WEB_DEPS}/prefix")
if(NOT EXISTS "${_prefix}/lib/libSDL2.a")
  message(FATAL_ERROR "web dependencies missing in ${RUBBLE_WEB_DEPS}: run scripts/web/build-deps.sh")
endif()

add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${_prefix}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE "${_prefix}/lib/libBulletDynamics.a"
  "${_prefix}/lib/libBulletCollision.a" "${_prefix}/lib/libLinearMath.a")

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 SYSTEM INTERFACE "${_prefix}/include")
target_link_libraries(SQLite::SQLite3 INTERFACE "${_prefix}/lib/libsqlite3.a")

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${_prefix}/include")
target_link_libraries(SDL2::SDL2 INTERFACE "${_prefix}/lib/libSDL2.a")

add_library(rubble_web_headers INTERFACE)
target_include_directories(rubble_web_headers SYSTEM INTERFACE "${_prefix}/system")
# spdlog and fmt as headers only.
target_compile_definitions(rubble_web_headers INTERFACE FMT_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
foreach(_t nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt glm::glm CLI11::CLI11
    Threads::Threads PkgConfig::EPOXY)
  add_library(${_t} INTERFACE IMPORTED)
  target_link_libraries(${_t} INTERFACE rubble_web_headers)
endforeach()
# stb's implementations, which the desktop takes from libstb.
add_library(rubble_stb STATIC "${CMAKE_SOURCE_DIR}/app/web/StbImplementation.c")
target_include_directories(rubble_stb SYSTEM PUBLIC "${_prefix}/system/stb")

# The page is optimised for size: every byte crosses a phone's network before the first frame,
# while a frame of the game costs about a millisecond either way.
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Os" CACHE STRING "" FORCE)

# No threads on the page; exceptions are caught (content errors are reported, not fatal).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
set(RUBBLE_TESTS OFF CACHE BOOL "" FORCE)
set(RUBBLE_BENCH OFF CACHE BOOL "" FORCE)
