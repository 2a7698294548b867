#include "plugin/StandaloneDevices.h"

#include <juce_audio_utils/juce_audio_utils.h>

// JUCE's standalone window, whose devices the app plays through (its header
// expects the modules it uses to come first).
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace StandaloneDevices
{
    juce::String whyNothingPlays()
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr)
            return {};

        auto* device = holder->deviceManager.getCurrentAudioDevice();
        if (device == nullptr || ! device->isPlaying())
            return "Nothing plays: no audio device is open. Choose one under Options.";

        return {};
    }

    juce::String whyNothingHearsIt()
    {
        auto* holder = juce::StandalonePluginHolder::getInstance();
        if (holder == nullptr || holder->deviceManager.getDefaultMidiOutput() != nullptr)
            return {};

        return "No MIDI output is chosen under Options: what plays reaches no instrument.";
    }
} // namespace StandaloneDevices
