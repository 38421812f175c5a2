#!/usr/bin/env bash
# Checks the Debian package that `make package` built: its file list and dependencies, the
# desktop entry and metainfo validators, lintian (no errors), and the packaged game started
# headless from another folder, finding the content installed beside it.
#     bash scripts/check-package.sh [build/package]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}
debs=("$dir"/rubble_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "check-package: no single rubble_*_amd64.deb in $dir" >&2; exit 1; }
deb=${debs[0]}
fail() { echo "check-package: $deb: $*" >&2; exit 1; }

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/rubble ./usr/bin/rubble ./usr/share/rubble/build.json \
    ./usr/share/applications/org.rubblegame.Rubble.desktop \
    ./usr/share/metainfo/org.rubblegame.Rubble.metainfo.xml \
    ./usr/share/man/man6/rubble.6.gz ./usr/share/doc/rubble/copyright ./usr/share/doc/rubble/changelog.gz; do
  grep -qxF "$f" <<<"$files" || fail "missing $f"
done
for size in 16 32 48 64 128 256 512; do
  grep -qxF "./usr/share/icons/hicolor/${size}x${size}/apps/org.rubblegame.Rubble.png" <<<"$files" ||
    fail "missing the ${size}x${size} icon"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libbullet libsqlite3-0 libepoxy0 libgl1-mesa-dri fonts-dejavu-core; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

desktop-file-validate packaging/org.rubblegame.Rubble.desktop
appstreamcli validate --no-net packaging/org.rubblegame.Rubble.metainfo.xml
# Root gets a warning of its own from lintian; the package's tags are what count.
lint=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian reports errors: $lint"
grep -v "running with root privileges" <<<"$lint" || true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
(cd / && SDL_VIDEODRIVER=no-such-driver "$work/root/usr/games/rubble" --headless --frames 10 \
  --save "$work/save.db" --report >"$work/report.json") || fail "the packaged game did not run"
grep -q '"frames": 10' "$work/report.json" || fail "the packaged game's report: $(head -c 200 "$work/report.json")"
echo "check-package: $deb: files, dependencies, validators, lintian and a headless start pass"
