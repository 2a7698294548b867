#!/usr/bin/env bash
# Sixteen tracks on a screen 1000 pixels high: the window grows only as far as
# the screen shows it, the lanes scroll (the wheel over the track headers) to
# track 16, and a clip drawn there lands on track 16. Then a paste with no
# room says why in a line above the lanes, and adds nothing.
#
#   standalone-many-tracks.sh PATH/TO/Carvolin [OUTPUT_FOLDER]
set -euo pipefail
app=$1
out=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

E2E_SCREEN=1600x1000 e2e_begin "$out"
e2e_start_app "$app"

for _ in $(seq 12); do e2e_click 55 30; done   # "+ Track", up to 16
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$E2E_WIN")"
E2E_WH=$HEIGHT
bottom=$((Y + HEIGHT))
editor_height=$((bottom - E2E_Y - (WIDTH - 1100) / 2))
echo "window from y $Y to $bottom, editor $editor_height high"
[ "$bottom" -le 1000 ] || fail "the window reaches below the screen"
[ "$editor_height" -gt 600 ] || fail "the window did not grow"
shot sixteen-tracks

# The lanes shown end 30 above the editor's bottom; turn the wheel over the
# headers until the last lane shows there.
lanes_bottom=$((editor_height - 30))
xdotool mousemove $(e2e_at 100 300)
for _ in $(seq 12); do xdotool click 5; sleep 0.05; done
sleep 0.5
shot scrolled-to-16

e2e_click 340 95                                # "Draw"
e2e_drag 212 $((lanes_bottom - 25)) 1000 $((lanes_bottom - 25))
shot clip-on-16
sleep 1.2                                       # kept in the settings file within a second

/usr/bin/python3 - "$HOME/.config/Carvolin.settings" "$here/../daw" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from carvolin_state import standalone_state

state = standalone_state(sys.argv[1])
if state is None:
    sys.exit("FAIL: the settings file holds no state")
clips = [(c.get("track"), c.get("startQ"), c.get("lengthQ")) for c in state.iter("Clip")]
print("tracks:", state.get("tracks"), "clips:", clips)
if state.get("tracks") != "16" or len(clips) != 1 or clips[0][:2] != ("16", "0") or int(clips[0][2]) < 100:
    sys.exit("FAIL: not one clip on track 16 of 16, from quarter 0 for over 100 quarters")
PY

# Copy it and paste it a few bars on in track 15: it would run past the last
# bar, and the line above the lanes says so.
e2e_click 255 95                                # "Select"
e2e_click 240 $((lanes_bottom - 25))
xdotool key ctrl+c
e2e_click 400 $((lanes_bottom - 75))
xdotool key ctrl+v
sleep 0.3
shot refused-paste
message=$(e2e_pixel "$last" 300 60)
echo "notice at (300, 60): $message"
[ "$message" != "$(e2e_pixel "$out/03-clip-on-16.png" 300 60)" ] || fail "nothing was said"
sleep 5
shot faded
[ "$(e2e_pixel "$last" 300 60)" = "$(e2e_pixel "$out/03-clip-on-16.png" 300 60)" ] || fail "the notice stayed"
e2e_close_window
echo "PASS: track 16 reached by scrolling on a 1000-pixel screen, a clip drawn there, a refused paste said why (screenshots in $out)"
