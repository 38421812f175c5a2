#!/usr/bin/env bash
# Takes the README's screenshots (docs/*.png) by playing scripted inputs in an offscreen window:
# a level in play, the upgrade menu at the shop, the congratulation screen, and each level
# scene's base, first island and fifth island, laid out on a contact sheet (docs/scenes.png).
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
# 4. Each level scene: its base as the level opens, then up the path onto its first island, and
# onto its fifth island once the row has slid it in.
sheet=()
for scene in 1 2 3; do
    for island in 0 4; do
        save_with "$work/scene$scene-$island.db" CurrentSceneNumber=$scene \
            CurrentIslandNumber=$island LevelCounter=$(((scene - 1) * 6 + island + 1)) \
            CanUseShop=1 TutorialFirstStep=1 TutorialSecondStep=1 TutorialThirdStep=1 \
            IsTutorialDone=1
        if [ "$island" = 0 ]; then
            shots="0.6 shot docs/base$scene.png
0.7 key Up down
2.9 key Up up
3.6 shot docs/scene$scene.png
3.7 quit"
            sheet+=("docs/base$scene.png" "docs/scene$scene.png")
        else
            shots="3.8 key Up down
6.0 key Up up
6.7 shot docs/scene$scene-island5.png
6.8 quit"
            sheet+=("docs/scene$scene-island5.png")
        fi
        echo "$shots" > "$work/scene$scene-$island.txt"
        "$RUBBLE" --save "$work/scene$scene-$island.db" --seed 1 --no-audio \
            --input "$work/scene$scene-$island.txt"
    done
done
# Three rows (base, first island, fifth island), a column per scene.
python3 scripts/contact_sheet.py docs/scenes.png 3 2 \
    docs/base1.png docs/base2.png docs/base3.png \
    docs/scene1.png docs/scene2.png docs/scene3.png \
    docs/scene1-island5.png docs/scene2-island5.png docs/scene3-island5.png
echo "docs/level.png docs/upgrade-menu.png docs/congratulations.png ${sheet[*]} docs/scenes.png"
