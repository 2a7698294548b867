"""What the DAW checks share: a known arrangement, its state document, and the
containers hosts keep Carvolin's state blob in."""
import re
import struct
import xml.etree.ElementTree as ET

LV2_URI = "https://carvolin.org/plugins/carvolin"
TICKS_PER_QUARTER = 960

# The arrangement the state document holds, and that a host must play: two
# tracks, notes of several lengths, two sounding at once, one that a later
# one of the same key follows at once.
# (track, startQ, lengthQ, [(pitch, startTick, lengthTicks, velocity)])
CLIPS = [
    (1, 0, 4, [(60, 0, 480, 100), (64, 960, 240, 90), (67, 960, 1920, 80), (60, 480, 480, 70)]),
    (2, 4, 4, [(48, 0, 960, 127), (55, 480, 1440, 64)]),
]


def state_document(clips=CLIPS, midi_out=True):
    root = ET.Element("CarvolinState", {"midiOut": "1"} if midi_out else {})
    for track, start, length, notes in clips:
        clip = ET.SubElement(root, "Clip", {"track": str(track), "startQ": str(start), "lengthQ": str(length)})
        for pitch, tick, ticks, velocity in notes:
            ET.SubElement(clip, "Note", {"pitch": str(pitch), "startTick": str(tick), "lengthTicks": str(ticks), "velocity": str(velocity)})
    return ET.tostring(root, encoding="unicode")


def arranged_notes(clips=CLIPS):
    """(channel, pitch, velocity, start, end in quarters) of every note, in order."""
    return sorted((track, pitch, velocity, start + tick / TICKS_PER_QUARTER, start + (tick + ticks) / TICKS_PER_QUARTER)
                  for track, start, _, notes in clips for pitch, tick, ticks, velocity in notes)


def same_document(a, b):
    return a.tag == b.tag and a.attrib == b.attrib and len(a) == len(b) and all(same_document(x, y) for x, y in zip(a, b))


def document_to_blob(xml):
    """As JUCE's AudioProcessor::copyXmlToBinary writes it."""
    text = xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def blob_to_document(blob):
    if len(blob) < 8:
        return None
    magic, size = struct.unpack("<II", blob[:8])
    if magic != 0x21324356:
        return None
    return blob[8:8 + size].decode("utf-8")


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data):
    """JUCE's MemoryBlock::toBase64Encoding, which its LV2 wrapper stores."""
    bits = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(chars))


def from_juce_base64(text):
    size, _, chars = text.partition(".")
    bits = 0
    for i, c in enumerate(chars):
        bits |= JUCE_BASE64.index(c) << (6 * i)
    size = int(size)
    return (bits & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def standalone_state(settings_path):
    """The state document the standalone app keeps in its settings file, as
    an ElementTree element; None when the file holds none."""
    with open(settings_path) as f:
        found = re.search(r'name="filterState" val="([^"]*)"', f.read())
    if found is None:
        return None
    return ET.fromstring(blob_to_document(from_juce_base64(found.group(1))))


# An LV2 state as hosts keep it in a state.ttl: JUCE's wrapper stores the
# blob in base64 under the plug-in's StateString key.
STATE_STRING = re.compile(r'(StateString> )"([^"]*)"')


def lv2_state_blob(ttl_text):
    found = STATE_STRING.search(ttl_text)
    return from_juce_base64(found.group(2)) if found else None


def with_lv2_state_blob(ttl_text, blob):
    return STATE_STRING.sub(lambda m: m.group(1) + '"' + juce_base64(blob) + '"', ttl_text, count=1)
