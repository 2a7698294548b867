#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

//==============================================================================
/** The events the audio thread sends in one block, in a MidiBuffer whose room
    was made before playback started, so that writing them never allocates.

    A block can hold only so many: note-offs, and what else ends something
    (a sustain pedal let go), always have room; a note-on that would not fit
    is left out, and its note then never sounds, so it needs no note-off.

    A block of a dense arrangement sends hundreds of events, and JUCE's
    MidiBuffer finds the place of each event it is given by walking past all
    those before it. Events come here in the order of their samples, so each
    is put at the end directly; and they reach the host's buffer in one walk
    through both (mergeInto). Both write the buffer's bytes as MidiBuffer lays
    them out (a 32-bit sample, a 16-bit size, the message), which JUCE 7 and
    8 share and the tests hold to what addEvent writes. A note's messages are
    written as bytes, without a juce::MidiMessage.
*/
class OutputEvents
{
public:
    /** Note-ons one block may send at most: far more than any arrangement
        plays in a block at any tempo a host gives.
    */
    static constexpr int maxNoteOns = 8192;

    /** What ends notes in one block at most: every key of every channel
        sounding from the arrangement and from the piano roll, each key held
        through the plug-in as often as it went down (HeldKeys::maxPerKey),
        and the sustain pedal of each channel.
    */
    static constexpr int maxEndings = (2 + 16) * 16 * 128 + 16;

    /** Program changes one block may send at most: each channel's, a few
        times over (a block played in parts).
    */
    static constexpr int maxProgramChanges = 4 * 16;

    /** Bytes a three-byte message takes in a MidiBuffer: its sample, its size, its bytes. */
    static constexpr int bytesPerEvent = (int) sizeof (juce::int32) + (int) sizeof (juce::uint16) + 3;

    /** The most bytes one block's events take. */
    static constexpr int maxBytes = (2 * maxNoteOns + maxEndings + maxProgramChanges) * bytesPerEvent;

    /** The room a host's buffer needs for mergeInto to merge in one walk:
        a block's events and 64 KB of the host's own.
    */
    static constexpr int mergeRoom = maxBytes + 65536;

    /** Makes the room; not on the audio thread. Each note-on of a block may
        end in it too.
    */
    void prepare()
    {
        events.ensureSize ((size_t) maxBytes);
        merged.assign ((size_t) mergeRoom, 0);
        clear();
    }

    void clear() noexcept
    {
        events.clear();
        noteOns = 0;
        programChanges = 0;
        offset = 0;
        lastSample = 0;
    }

    /** Where the samples given from now on start within the block: a block
        played in two parts (the standalone transport looping) writes its
        second part from there.
    */
    void setSampleOffset (int firstSample) noexcept { offset = firstSample; }

    /** A note-on at sample; false when the block has no room left for one. */
    bool addNoteOn (int channel, int key, int velocity, int sample) noexcept
    {
        if (noteOns >= maxNoteOns)
            return false;

        ++noteOns;
        addShort (0x90, channel, key, velocity, 3, offset + sample);
        return true;
    }

    /** A program change at sample; false when the block has no room left for one. */
    bool addProgramChange (int channel, int program, int sample) noexcept
    {
        if (programChanges >= maxProgramChanges)
            return false;

        ++programChanges;
        addShort (0xc0, channel, program, 0, 2, offset + sample);
        return true;
    }

    /** A note-off (velocity 0) at sample: always added. */
    void addNoteOff (int channel, int key, int sample) noexcept { addShort (0x80, channel, key, 0, 3, offset + sample); }

    /** A message that ends something (a pedal let go): always added. */
    void addEnding (const juce::MidiMessage& message, int sample) noexcept { add (message, offset + sample); }

    const juce::MidiBuffer& getEvents() const noexcept { return events; }

    /** Adds the block's events to a buffer as target.addEvents would (each
        after those of target at its sample or before), in one walk through
        both when target has room for them (room: the bytes its memory
        holds, 0 when not known); else through addEvents.
    */
    void mergeInto (juce::MidiBuffer& target, int room) noexcept;

private:
    void add (const juce::MidiMessage& message, int sample) noexcept;
    void addShort (int status, int channel, int data1, int data2, int size, int sample) noexcept;
    void addBytes (const juce::uint8* message, int size, int sample) noexcept;

    juce::MidiBuffer events;
    std::vector<juce::uint8> merged; // for mergeInto: both buffers' events, in order
    int noteOns = 0;
    int programChanges = 0;
    int offset = 0;
    int lastSample = 0;
};
