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
    const auto size = message.getRawDataSize();

    // An event at or after those before it goes at the end, as addEvent
    // would put it there.
    if (size > 0 && size <= 3 && (events.data.isEmpty() || sample >= lastSample))
    {
        juce::uint8 event[headerBytes + 3];
        juce::writeUnaligned<juce::int32> (event, sample);
        juce::writeUnaligned<juce::uint16> (event + sizeof (juce::int32), static_cast<juce::uint16> (size));
        std::memcpy (event + headerBytes, message.getRawData(), (size_t) size);
        events.data.addArray (static_cast<const juce::uint8*> (event), headerBytes + size);
        lastSample = sample;
        return;
    }

    events.addEvent (message, sample);
}

void OutputEvents::mergeInto (juce::MidiBuffer& target, int room) noexcept
{
    auto& ours = events.data;
    auto& theirs = target.data;
    const auto ourBytes = ours.size();
    const auto theirBytes = theirs.size();
    if (ourBytes == 0)
        return;

    if (room < theirBytes + ourBytes || (int) places.capacity() < ourBytes / headerBytes)
    {
        target.addEvents (events, 0, -1, 0);
        return;
    }

    // Where each event goes: after every event of target at its sample or before.
    places.clear();
    const auto* their = theirs.begin();
    const auto* theirEnd = theirs.end();
    for (const auto* our = ours.begin(); our < ours.end(); our += sizeAt (our))
    {
        while (their < theirEnd && sampleAt (their) <= sampleAt (our))
            their += sizeAt (their);
        places.push_back ({ (int) (their - theirs.begin()), (int) (our - ours.begin()) });
    }

    // From the end: each stretch of target's events moves to its place,
    // with the event that goes before it.
    theirs.resize (theirBytes + ourBytes);
    auto* base = theirs.begin();
    auto stretchEnd = theirBytes;
    auto to = theirBytes + ourBytes;
    for (auto i = places.size(); i-- > 0;)
    {
        const auto [place, our] = places[i];
        to -= stretchEnd - place;
        std::memmove (base + to, base + place, (size_t) (stretchEnd - place));
        stretchEnd = place;

        const auto size = sizeAt (ours.begin() + our);
        to -= size;
        std::memcpy (base + to, ours.begin() + our, (size_t) size);
    }
    jassert (to == stretchEnd);
}
