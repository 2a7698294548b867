#!/usr/bin/python3
"""Carvolin in jalv, the small reference LV2 host, on JACK's dummy driver.

    jalv-check.py LV2_BUNDLE OUTPUT_FOLDER

With a private JACK server and a private HOME:
  1. jalv (console) loads Carvolin.lv2 with a known state directory
     (state.ttl); jack_transport, as the transport's timebase master at
     90 BPM, rolls it; what Carvolin sends at its MIDI output is recorded,
     each event stamped with the transport's frame: exactly the arrangement's
     notes (channel, pitch, velocity), each start and end within one JACK
     period of where the arrangement has it at 90 BPM;
  2. jalv.gtk3, on a private virtual screen, loads the same state and saves
     it with its own "Save" command (Ctrl+S, a new folder): the state.ttl it
     writes holds the document that went in;
  3. a new jalv process loads the state jalv saved and plays it: the same
     notes again.
Every process's output stays in OUTPUT_FOLDER. Exits 77 (skipped) when jalv,
JACK or the Python JACK client is missing.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
from pathlib import Path

from carvolin_state import LV2_URI, arranged_notes, blob_to_document, document_to_blob, juce_base64, lv2_state_blob, same_document, state_document

RATE = 48000
PERIOD = 512
BPM = 90
NEEDED = ("jackd", "jack_transport", "jalv", "jalv.gtk3", "Xvfb", "xdotool")

MANIFEST = """@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<state.ttl> a pset:Preset ; lv2:appliesTo <{uri}> ; rdfs:seeAlso <state.ttl> .
"""

STATE = """@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<> a pset:Preset ;
    lv2:appliesTo <{uri}> ;
    state:state [ <{uri}:StateString> "{blob}" ] .
"""


def wait_for(condition, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


class Check:
    def __init__(self, bundle, out):
        self.bundle = Path(bundle).resolve()
        self.out = Path(out).resolve()
        self.server = f"carvolin-check-{os.getpid()}"
        self.processes = []
        self.failures = []

    def fail(self, message):
        print("FAIL:", message)
        self.failures.append(message)

    def start(self, name, command, **options):
        log = open(self.out / f"{name}.log", "w")
        process = subprocess.Popen(command, env=self.env, stdout=log, stderr=subprocess.STDOUT, **options)
        self.processes.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            process.send_signal(signal.SIGINT)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    # -----------------------------------------------------------------------
    def play(self, state_dir, name):
        """Runs jalv on a state while the transport rolls: the events Carvolin
        sent, as (transport frame, bytes)."""
        import jack

        jalv = self.start(name, ["jalv", "-x", "-n", name, "-l", str(state_dir), LV2_URI], stdin=subprocess.PIPE)
        events = []
        client = jack.Client(f"{name}-recorder", no_start_server=True, servername=self.server)
        midi_in = client.midi_inports.register("in")

        @client.set_process_callback
        def process(frames):
            state, position = client.transport_query()
            for offset, data in midi_in.incoming_midi_events():
                events.append((state == jack.ROLLING, position["frame"] + offset, bytes(data)))

        client.activate()
        try:
            # jalv's ports can be there a moment before they can be connected
            # (its client is not active yet).
            def connected():
                try:
                    client.connect(f"{name}:out", midi_in)
                    return True
                except jack.JackError:
                    return False

            if not wait_for(connected, 20, 0.2):
                self.fail(f"jalv did not run Carvolin (see {name}.log)")
                return []

            def at(state, frame):
                now, position = client.transport_query()
                return now == state and frame(position["frame"])

            transport = self.start(f"{name}-transport", ["jack_transport"], stdin=subprocess.PIPE, text=True)
            transport.stdin.write(f"master\ntempo {BPM}\nstop\nlocate 0\n")
            transport.stdin.flush()
            if not wait_for(lambda: at(jack.STOPPED, lambda frame: frame == 0), 10):
                self.fail("JACK's transport did not go back to its start")
            transport.stdin.write("play\n")
            transport.stdin.flush()

            # Until the transport is half a second past the arrangement's end
            # (on a busy machine JACK's dummy driver can run behind the clock).
            end = max(note[4] for note in arranged_notes()) * RATE * 60 / BPM + RATE / 2
            if not wait_for(lambda: at(jack.ROLLING, lambda frame: frame >= end), 60):
                self.fail(f"JACK's transport did not roll to frame {end:.0f} in a minute")
            transport.stdin.write("stop\n")
            transport.stdin.flush()
            time.sleep(0.5)
            transport.stdin.write("exit\n")
            transport.stdin.close()
            transport.wait(10)
        finally:
            client.deactivate()
            client.close()
            self.stop(jalv)

        return events

    def check_notes(self, events, what):
        """Pairs note-ons with note-offs and holds them to the arrangement's notes."""
        frames_per_quarter = RATE * 60 / BPM
        expected = [(channel, pitch, velocity, start * frames_per_quarter, end * frames_per_quarter)
                    for channel, pitch, velocity, start, end in arranged_notes()]
        recorded, sounding, stray = [], {}, []
        for rolling, frame, data in events:
            status = data[0] & 0xf0
            key = (data[0] & 0x0f) + 1, data[1] if len(data) > 1 else None
            if not rolling:
                stray.append((frame, data.hex()))
            elif status == 0x90 and data[2] > 0:
                sounding[key] = (frame, data[2])
            elif status in (0x80, 0x90) and key in sounding:
                start, velocity = sounding.pop(key)
                recorded.append((key[0], key[1], velocity, start, frame))
            else:
                stray.append((frame, data.hex()))
        recorded.sort()

        def matches(r, e):
            return r[:3] == e[:3] and abs(r[3] - e[3]) <= PERIOD and abs(r[4] - e[4]) <= PERIOD

        if stray or sounding or len(recorded) != len(expected) or not all(matches(r, e) for r, e in zip(recorded, expected)):
            self.fail(f"{what}: not the arrangement's notes at {BPM} BPM:\n  expected (channel, pitch, velocity, start and end frame): "
                      f"{expected}\n  recorded: {recorded}\n  unpaired or stray: {stray} {sorted(sounding.items())}")
        else:
            print(f"{what}: {len(recorded)} notes, each on its channel with its velocity, within a period of where the arrangement has it")

    def save_with_gtk(self, state_dir, saved_dir):
        """jalv.gtk3's own Save command, on a private virtual screen."""
        display = next(f":{n}" for n in range(90, 140) if not Path(f"/tmp/.X{n}-lock").exists())
        screen = self.start("xvfb", ["Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"])
        self.env["DISPLAY"] = display
        try:
            if not wait_for(lambda: subprocess.run(["xdotool", "getmouselocation"], env=self.env, capture_output=True).returncode == 0, 10):
                self.fail("the virtual screen did not start")
                return False

            jalv = self.start("jalv-gtk", ["jalv.gtk3", "--generic-ui", "--jack-name", "saver", "-x", "-l", str(state_dir), LV2_URI])

            def window(name):
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env, capture_output=True, text=True)
                return found.stdout.split()[0] if found.stdout.split() else None

            if not wait_for(lambda: window("^Carvolin$"), 20):
                self.fail("jalv.gtk3 showed no window (see jalv-gtk.log)")
                return False

            subprocess.run(["xdotool", "windowfocus", "--sync", window("^Carvolin$")], env=self.env)
            subprocess.run(["xdotool", "key", "ctrl+s"], env=self.env)
            if not wait_for(lambda: window("^Save State$"), 10):
                self.fail("Ctrl+S in jalv.gtk3 opened no \"Save State\" dialog")
                return False

            subprocess.run(["xdotool", "windowfocus", "--sync", window("^Save State$")], env=self.env)
            subprocess.run(["xdotool", "type", "--delay", "20", str(saved_dir)], env=self.env)

            # The name field completes what is typed for a moment; Return is
            # pressed again if the first one went to the completion.
            for _ in range(3):
                time.sleep(1)
                subprocess.run(["xdotool", "key", "Return"], env=self.env)
                if wait_for(lambda: (saved_dir / "state.ttl").exists(), 3):
                    break
            if not (saved_dir / "state.ttl").exists():
                subprocess.run(["import", "-window", "root", str(self.out / "save-failed.png")], env=self.env)
                self.fail("jalv.gtk3 saved no state.ttl (see save-failed.png)")
                return False

            time.sleep(0.5)  # the file is written whole
            self.stop(jalv)
            return True
        finally:
            self.stop(screen)
            del self.env["DISPLAY"]

    # -----------------------------------------------------------------------
    def run(self):
        missing = [tool for tool in NEEDED if shutil.which(tool) is None]
        try:
            import jack  # noqa: F401  (Debian's python3-jack-client)
        except ImportError:
            missing.append("python3-jack-client")
        if missing:
            print("SKIP: not installed:", ", ".join(missing))
            return 77

        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        home = Path(tempfile.mkdtemp(prefix="carvolin-jalv-"))
        self.env = dict(os.environ, HOME=str(home), LV2_PATH=str(self.bundle.parent), JACK_NO_AUDIO_RESERVATION="1",
                        JACK_DEFAULT_SERVER=self.server)
        self.env.pop("DISPLAY", None)

        try:
            self.start("jackd", ["jackd", "--no-realtime", "-n", self.server, "-d", "dummy", "-r", str(RATE), "-p", str(PERIOD)])
            if not wait_for(lambda: subprocess.run(["jack_lsp"], env=self.env, capture_output=True).returncode == 0, 15):
                self.fail("JACK's dummy server did not start (see jackd.log)")
                return 1

            document = state_document()
            known = self.out / "known-state"
            known.mkdir()
            (known / "manifest.ttl").write_text(MANIFEST.format(uri=LV2_URI))
            (known / "state.ttl").write_text(STATE.format(uri=LV2_URI, blob=juce_base64(document_to_blob(document))))

            self.check_notes(self.play(known, "sketch"), "jalv played the known state")
            if self.failures:
                return 1

            saved = self.out / "saved-by-jalv"
            if not self.save_with_gtk(known, saved):
                return 1

            blob = lv2_state_blob((saved / "state.ttl").read_text())
            text = blob_to_document(blob) if blob is not None else None
            if text is None:
                self.fail("the state jalv saved holds no Carvolin state")
                return 1
            if not same_document(ET.fromstring(text), ET.fromstring(document)):
                self.fail(f"the state jalv saved is not the one loaded:\n  loaded: {document}\n  saved:  {text}")
            else:
                print("jalv saved the state it loaded")

            self.check_notes(self.play(saved, "again"), "a new jalv played the state jalv saved")
        finally:
            for process in reversed(self.processes):
                self.stop(process)
            shutil.rmtree(home, ignore_errors=True)

        if self.failures:
            return 1
        print("PASS: jalv ran Carvolin (LV2) on JACK: it played the arrangement in time with JACK's transport, "
              "and a state jalv saved gave the same arrangement back in a new jalv")
        return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(Check(*sys.argv[1:]).run())
