#!/usr/bin/env bash
# On a desktop at 200 % (the X resource Xft.dpi: 192, as ~/.Xresources or a
# desktop sets it), the standalone app opens at twice its size, and every
# click lands where its target is painted: a clip drawn in lane 2 from
# quarter 8 to 16 and a note drawn in its piano roll are where the pointer
# put them, in the state the app saves.
#
#   standalone-hidpi.sh PATH/TO/Carvolin [OUTPUT_FOLDER]
set -euo pipefail
app=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
command -v xrdb >/dev/null || { echo "SKIP: xrdb (x11-xserver-utils) is not installed"; exit 77; }

E2E_SCREEN=2600x1600
E2E_SCALE=2
e2e_begin "$out"
echo "Xft.dpi: 192" | xrdb -nocpp -merge
e2e_start_app "$app"
shot opened
echo "window ${E2E_WW} x ${E2E_WH}"
[ "$E2E_WW" -ge 2200 ] && [ "$E2E_WH" -ge 1200 ] || fail "the window is ${E2E_WW} x ${E2E_WH}, not twice 1100 x 600"

# A clip in lane 2 from quarter 8 to 16, opened in the piano roll, and a note
# in its top row (pitch 108) at tick 0.
e2e_click 340 95                      # "Draw"
e2e_drag 267 205 322 205
e2e_click 255 95                      # "Select"
shot clip-drawn
e2e_double_click 275 205
e2e_click 70 56
shot note-drawn
sleep 1.2                             # written to the settings file within a second

/usr/bin/python3 - "$HOME/.config/Carvolin.settings" "$here/../daw" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from carvolin_state import standalone_state

state = standalone_state(sys.argv[1])
if state is None:
    sys.exit("FAIL: the settings file holds no state")
clips = [(c.get("track"), c.get("startQ"), c.get("lengthQ"), [(n.get("pitch"), n.get("startTick")) for n in c.iter("Note")])
         for c in state.iter("Clip")]
print("clips:", clips)
if clips != [("2", "8", "8", [("108", "0")])]:
    sys.exit("FAIL: not one clip on track 2 from quarter 8 to 16 holding pitch 108 at tick 0")
PY
e2e_close_window
echo "PASS: at Xft.dpi 192 the app showed at twice its size and every click landed where it was painted (screenshots in $out)"
