#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** What the standalone app's devices (chosen under "Options") let it do. */
namespace StandaloneDevices
{
    /** Why "Play" would play nothing now (no audio device runs, so nothing
        drives playback), or an empty string when it plays; always empty in a
        host.
    */
    juce::String whyNothingPlays();

    /** Why what plays reaches no instrument (no MIDI output is chosen), or
        an empty string; always empty in a host.
    */
    juce::String whyNothingHearsIt();
} // namespace StandaloneDevices
