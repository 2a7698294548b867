#include "playback/OutputEvents.h"

#include <gtest/gtest.h>

#include <random>

// A block's events, written at the end of the buffer and merged into the
// host's buffer in one walk, are the bytes JUCE's addEvent and addEvents
// make: the same events, in the same order, laid out the same.
TEST (OutputEvents, WriteAndMergeAsMidiBufferDoes)
{
    std::mt19937 random (11);
    for (int round = 0; round < 200; ++round)
    {
        // Mostly in the order of samples, now and then one before those before it.
        OutputEvents out;
        out.prepare();
        juce::MidiBuffer reference;
        for (int i = 0, n = (int) (random() % 300), sample = 0; i < n; ++i)
        {
            sample = random() % 4 == 0 ? (int) (random() % 512) : juce::jmin (511, sample + (int) (random() % 3));
            const auto channel = 1 + (int) (random() % 16), key = (int) (random() % 128), velocity = 1 + (int) (random() % 127);
            if (random() % 3 == 0)
            {
                if (random() % 2 == 0)
                    out.addEnding (juce::MidiMessage::noteOff (channel, key), sample);
                else
                    out.addNoteOff (channel, key, sample);
                reference.addEvent (juce::MidiMessage::noteOff (channel, key), sample);
            }
            else if (random() % 10 == 0)
            {
                if (out.addProgramChange (channel, key, sample))
                    reference.addEvent (juce::MidiMessage::programChange (channel, key), sample);
            }
            else
            {
                out.addNoteOn (channel, key, velocity, sample);
                reference.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) velocity), sample);
            }
        }
        ASSERT_EQ (out.getEvents().data, reference.data) << "round " << round;

        // Into a host's buffer of events of any size, with room and without.
        juce::MidiBuffer host;
        for (int i = 0, n = (int) (random() % 40); i < n; ++i)
        {
            const auto at = (int) (random() % 512);
            const juce::uint8 sysex[] { 0xf0, 0x7e, (juce::uint8) (random() % 128), 0x09, 0x01, 0xf7 };
            if (random() % 4 == 0)
                host.addEvent (sysex, (int) std::size (sysex), at);
            else
                host.addEvent (juce::MidiMessage::controllerEvent (1, 7, (int) (random() % 128)), at);
        }

        for (const auto room : { true, false })
        {
            auto merged = host;
            merged.ensureSize (65536);
            out.mergeInto (merged, room ? 65536 : 0);

            auto byJuce = host;
            byJuce.addEvents (reference, 0, -1, 0);
            ASSERT_EQ (merged.data, byJuce.data) << "round " << round << (room ? ", with room" : ", without");
        }
    }
}
