#!/usr/bin/env bash
# Takes the README's screenshots (docs/*.png) by playing scripted inputs in an offscreen window:
# a level in play, the upgrade menu at the shop and the congratulation screen.
#     bash scripts/screenshots.sh [path/to/rubble]     (default: build/release/app/rubble)
# The congratulation screen comes from the content test that renders it (build/debug's tests,
# or RUBBLE_TESTS=path/to/rubble_tests).
set -euo pipefail
cd "$(dirname "$0")/.."
RUBBLE=${1:-build/release/app/rubble}
[ -x "$RUBBLE" ] || { echo "no $RUBBLE: build it first (make build)" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen
mkdir -p docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A save with the given keys already stored (the game's own store layout).
save_with() {
    python3 - "$@" <<'EOF'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS store (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")
for pair in sys.argv[2:]:
    key, value = pair.split("=")
    db.execute("INSERT OR REPLACE INTO store VALUES (?, ?)",
               (key, float(value) if "." in value else int(value)))
db.commit()
EOF
}

# 1. A level: off the base, up to the first house and round it, the ball swinging in.
cat > "$work/level.txt" <<'EOF'
0.3  key Up down
1.9  key Up up
1.9  key Left down
2.5  key Left up
2.5  key Up down
3.2  key Up up
3.2  stick 0 80
14.0 shot docs/level.png
14.1 quit
EOF
"$RUBBLE" --save "$work/level.db" --seed 1 --no-audio --input "$work/level.txt"

# 2. The upgrade menu: a player with cash and the shop unlocked drives onto the shop's pad.
save_with "$work/shop.db" CashAmount=300 CanUseShop=1 TutorialFirstStep=1 TutorialSecondStep=1 \
    TutorialThirdStep=1 IsTutorialDone=1 DamageLevel=1 Damage=15.0 BodySpeedLevel=1 BodySpeed=0.52
cat > "$work/shop.txt" <<'EOF'
0.3  key Right down
1.175 key Right up
1.2  key Down down
2.35 key Down up
4.0  shot docs/upgrade-menu.png
4.1  quit
EOF
"$RUBBLE" --save "$work/shop.db" --seed 1 --no-audio --input "$work/shop.txt"

# 3. The congratulation screen, the moment its banner has grown in: the content test that
# renders it keeps its picture.
TESTS=${RUBBLE_TESTS:-$(dirname "$RUBBLE")/../tests/rubble_tests}
[ -x "$TESTS" ] || TESTS=build/debug/tests/rubble_tests
RUBBLE_CONGRATULATIONS_PNG="$PWD/docs/congratulations.png" "$TESTS" \
    --gtest_filter='LevelContentTest.TheCongratulationTitleFillsAGoodShareOfTheScreen' >/dev/null
echo "docs/level.png docs/upgrade-menu.png docs/congratulations.png"
