#!/usr/bin/env bash
# Installs what the web build needs, only where missing: Debian's emscripten and Chromium, the
# tools that unpack Debian source packages and build SQLite's single-file source, fontTools (cuts
# the UI font down to the glyphs the game draws), node with npm (Debian's, unless the machine has
# its own), and puppeteer-core for the browser test.
set -euo pipefail
cd "$(dirname "$0")/../.."
cache="${RUBBLE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/rubble-web}"

packages=(emscripten chromium dpkg-dev tcl python3-fonttools)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "web: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

# puppeteer-core drives the installed Chromium; it downloads no browser of its own.
mkdir -p "$cache/node"
exec 9>"$cache/node/.lock"
flock 9
if [ ! -d "$cache/node/node_modules/puppeteer-core" ]; then
  echo '{"private": true}' > "$cache/node/package.json"
  npm install --prefix "$cache/node" --no-audit --no-fund --loglevel=error puppeteer-core@24
fi
