#!/usr/bin/env bash
# Builds Bullet, SQLite and SDL2 for the web from Debian's source packages, once, into the cache
# folder ($RUBBLE_WEB_CACHE, default ~/.cache/rubble-web, shared by every clone; a lock keeps two
# builds from filling it at once). The deb-src list exists only while the sources are fetched.
# The header-only libraries are used from the system as they are, through a folder of links so
# the system's C headers never shadow emscripten's.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
cache="$(realpath -m "${RUBBLE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rubble-web}")"
jobs="${JOBS:-4}"
[ "$jobs" -gt 4 ] && jobs=4
prefix="$cache/prefix"
src="$cache/src"
mkdir -p "$prefix/include" "$prefix/lib" "$src"
# Debian's emcc runs its JS optimiser with the machine's node, which needs Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

exec 9>"$cache/.lock"
flock 9
# A cache built by another recipe (this script, its SQLite and SDL inputs) is built again.
recipe="$(cat "$root/scripts/web/build-deps.sh" "$root/scripts/web/sqlite/CMakeLists.txt" \
  "$root/scripts/web/sdl-checks.cmake" | sha1sum | cut -d' ' -f1)"
if [ "$(cat "$cache/deps.stamp" 2>/dev/null)" = "$recipe" ]; then
  exit 0
fi
rm -f "$cache"/*.stamp

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

fetch_sources() {
  local list=/etc/apt/sources.list.d/rubble-web-src.sources
  # The same archives as the binary entries, as source entries, for this fetch only.
  local entries
  entries="$(grep -h -v '^#' /etc/apt/sources.list.d/*.sources 2>/dev/null | sed 's/^Types: deb$/Types: deb-src/' || true)"
  if [ -z "$entries" ] && [ -f /etc/apt/sources.list ]; then
    entries="$(grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /')"
    list=/etc/apt/sources.list.d/rubble-web-src.list
  fi
  trap "$sudo rm -f '$list'; $sudo apt-get update -q >/dev/null || true" EXIT
  echo "$entries" | $sudo tee "$list" >/dev/null
  $sudo apt-get update -q >/dev/null
  (cd "$src" && apt-get source -q bullet sqlite3 libsdl2 >/dev/null)
  $sudo rm -f "$list"
  $sudo apt-get update -q >/dev/null
  trap - EXIT
}

if ! ls -d "$src"/bullet-*/ "$src"/sqlite3-*/ "$src"/libsdl2-*/ >/dev/null 2>&1; then
  echo "web: fetching the Bullet, SQLite and SDL2 source packages"
  fetch_sources
  echo "web: sources fetched (${SECONDS} s)"
fi
bullet="$(ls -d "$src"/bullet-*/ | head -1)"
sqlite="$(ls -d "$src"/sqlite3-*/ | head -1)"
sdl="$(ls -d "$src"/libsdl2-*/ | head -1)"

if [ ! -f "$cache/bullet.stamp" ]; then
  echo "web: building Bullet"
  emcmake cmake -S "$bullet" -B "$cache/build/bullet" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_CPU_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DINSTALL_LIBS=OFF -DCMAKE_CXX_FLAGS="-Oz" >/dev/null
  cmake --build "$cache/build/bullet" -j "$jobs" --target LinearMath BulletCollision BulletDynamics
  find "$cache/build/bullet" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
  (cd "$bullet/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
  touch "$cache/bullet.stamp"
  echo "web: Bullet built (${SECONDS} s so far)"
fi

if [ ! -f "$cache/sqlite.stamp" ]; then
  echo "web: building SQLite"
  # The single-file source is generated natively (it needs tclsh), then compiled for the web.
  mkdir -p "$cache/build/sqlite-gen"
  (cd "$cache/build/sqlite-gen" && "$sqlite/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  emcmake cmake -S "$root/scripts/web/sqlite" -B "$cache/build/sqlite" -DCMAKE_BUILD_TYPE=Release \
    -DSQLITE_AMALGAMATION_DIR="$cache/build/sqlite-gen" -DCMAKE_C_FLAGS="-Oz" \
    -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$cache/build/sqlite" -j "$jobs"
  cmake --install "$cache/build/sqlite" >/dev/null
  touch "$cache/sqlite.stamp"
  echo "web: SQLite built (${SECONDS} s so far)"
fi

if [ ! -f "$cache/sdl.stamp" ]; then
  echo "web: building SDL2"
  # SDL's configure runs about 160 compile-and-link checks, minutes with emcc; for the versions
  # they were taken from, their results are known.
  seed=()
  if emcc --version | head -1 | grep -q ' 3\.1\.6 ' && [[ "$sdl" == *libsdl2-2.26.5* ]]; then
    seed=(-C "$root/scripts/web/sdl-checks.cmake")
  fi
  emcmake cmake -S "$sdl" -B "$cache/build/sdl" "${seed[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    -DCMAKE_C_FLAGS="-Oz" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$cache/build/sdl" -j "$jobs"
  cmake --install "$cache/build/sdl" >/dev/null
  touch "$cache/sdl.stamp"
  echo "web: SDL2 built (${SECONDS} s so far)"
fi

# Header-only libraries, linked one by one into a folder of their own.
mkdir -p "$prefix/system"
for d in nlohmann glm spdlog fmt CLI tweeny stb; do
  ln -sfn "/usr/include/$d" "$prefix/system/$d"
done
echo "$recipe" > "$cache/deps.stamp"
