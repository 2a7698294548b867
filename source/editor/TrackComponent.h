#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

//==============================================================================
/** One track header: the caption "Ch n", the instrument box, and the small
    round toggle that arms the track for recording (red while armed). The
    dark column behind it is painted by the editor.
*/
class TrackComponent final : public juce::Component
{
public:
    /** Builds the header for track number trackNumber (counted from 1). The
        populateInstruments function fills the instrument box; it is called once
        and not kept.
    */
    TrackComponent (int trackNumber, const std::function<void (juce::ComboBox&)>& populateInstruments);

    void resized() override;

    /** Lays the header out for its lane at full (in its parent's
        coordinates) and shows only the part of it inside shown: the lanes
        shown, as they scroll. A header wholly outside is hidden.
    */
    void place (juce::Rectangle<int> full, juce::Rectangle<int> shown);

    int getTrackNumber() const noexcept { return trackNumber; }

    juce::ComboBox instrumentBox;
    juce::Label nameLabel;

    /** A toggle drawn as a small circle, filled red when on. */
    struct ArmButton final : public juce::Button
    {
        ArmButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    ArmButton recordArm;

private:
    const int trackNumber;
    int cutAtTop = 0; // how much of the header is out of view above its top

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackComponent)
};
