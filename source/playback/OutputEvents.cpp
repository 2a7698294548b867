#include "playback/OutputEvents.h"

namespace
{
    // A MidiBuffer's event: its sample (32 bits), its size (16 bits), its bytes.
    constexpr int headerBytes = (int) sizeof (juce::int32) + (int) sizeof (juce::uint16);

    int sampleAt (const juce::uint8* event) noexcept { return juce::readUnaligned<juce::int32> (event); }
    int sizeAt (const juce::uint8* event) noexcept { return headerBytes + juce::readUnaligned<juce::uint16> (event + sizeof (juce::int32)); }
} // namespace

void OutputEvents::add (const juce::MidiMessage& message, int sample) noexcept
{
    addBytes (message.getRawData(), message.getRawDataSize(), sample);
}

void OutputEvents::addShort (int status, int channel, int data1, int data2, int size, int sample) noexcept
{
    const juce::uint8 message[] { static_cast<juce::uint8> (status | ((channel - 1) & 0x0f)), static_cast<juce::uint8> (data1 & 0x7f),
                                  static_cast<juce::uint8> (data2 & 0x7f) };
    addBytes (message, size, sample);
}

void OutputEvents::addBytes (const juce::uint8* message, int size, int sample) noexcept
{
    // An event at or after those before it goes at the end, as addEvent
    // would put it there.
    if (size > 0 && size <= 3 && (events.data.isEmpty() || sample >= lastSample))
    {
        juce::uint8 event[headerBytes + 3];
        juce::writeUnaligned<juce::int32> (event, sample);
        juce::writeUnaligned<juce::uint16> (event + sizeof (juce::int32), static_cast<juce::uint16> (size));
        std::memcpy (event + headerBytes, message, (size_t) size);
        events.data.addArray (static_cast<const juce::uint8*> (event), headerBytes + size);
        lastSample = sample;
        return;
    }

    events.addEvent (message, size, sample);
}

void OutputEvents::mergeInto (juce::MidiBuffer& target, int room) noexcept
{
    auto& ours = events.data;
    auto& theirs = target.data;
    const auto total = theirs.size() + ours.size();
    if (ours.isEmpty())
        return;

    if (room < total || (int) merged.size() < total)
    {
        target.addEvents (events, 0, -1, 0);
        return;
    }

    // Each run of target's events at or before our next event's sample, then
    // each run of ours before target's next event's sample.
    const auto* their = theirs.begin();
    const auto* const theirEnd = theirs.end();
    const auto* our = ours.begin();
    const auto* const ourEnd = ours.end();
    auto* to = merged.data();
    const auto copy = [&to] (const juce::uint8* from, const juce::uint8* end) {
        if (end == from)
            return; // (an empty buffer's begin is null, which memcpy may not be given)

        std::memcpy (to, from, (size_t) (end - from));
        to += end - from;
    };

    while (our < ourEnd)
    {
        const auto* from = their;
        for (const auto sample = sampleAt (our); their < theirEnd && sampleAt (their) <= sample;)
            their += sizeAt (their);
        copy (from, their);

        from = our;
        if (their == theirEnd)
            our = ourEnd;
        else
            for (const auto next = sampleAt (their); our < ourEnd && sampleAt (our) < next;)
                our += sizeAt (our);
        copy (from, our);
    }
    copy (their, theirEnd);
    jassert (to == merged.data() + total);

    theirs.clearQuick();
    theirs.addArray (merged.data(), total);
}
