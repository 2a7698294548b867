/*
 * Builds and lays out one track header: a caption, an instrument box filled by a function the
 * caller passes in, and a hand-drawn round record-arm toggle. The parent calls place with the
 * lane's full rectangle and the visible lanes. place shrinks the header to the visible part and
 * stores how much is cut off above in cutAtTop. resized then shifts every child up by that amount,
 * so while the header scrolls partly out of view the children stay where they belong in the lane
 * and are clipped.
 */
#include "editor/TrackComponent.h"

#include "model/JuceCompat.h"
#include "ui/Palette.h"

TrackComponent::TrackComponent (int number, const std::function<void (juce::ComboBox&)>& populateInstruments)
    : trackNumber (number)
{
    addAndMakeVisible (nameLabel);
    nameLabel.setText ("Ch " + juce::String (trackNumber), juce::dontSendNotification);
    nameLabel.setFont (JuceCompat::plainFont (11.0f));
    nameLabel.setColour (juce::Label::textColourId, Palette::text);

    addAndMakeVisible (instrumentBox);
    instrumentBox.setTooltip (juce::String::fromUTF8 ("The track's instrument: sent as a General MIDI program while "
                                                      "\"Instruments \u2192 Programs\" is ticked (right-click the lanes)"));
    instrumentBox.setEditableText (false);
    instrumentBox.setJustificationType (juce::Justification::centred);
    instrumentBox.setColour (juce::ComboBox::textColourId, Palette::text);
    instrumentBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff0f1a1f));
    instrumentBox.setColour (juce::ComboBox::outlineColourId, Palette::control);

    jassert (populateInstruments != nullptr);
    if (populateInstruments != nullptr)
        populateInstruments (instrumentBox);

    // In the free space right of the caption; the editor turns it into the
    // arrangement's armed track.
    addAndMakeVisible (recordArm);

    setSize (200, 50);
}

TrackComponent::ArmButton::ArmButton()
    : juce::Button ("Record")
{
    // A click never flips the toggle by itself, so the circle shows only the state that something
    // outside sets.
    setClickingTogglesState (false);
    setTooltip ("Arm this track for recording: what the MIDI input plays while the transport runs is recorded here");
}

void TrackComponent::ArmButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto circle = getLocalBounds().toFloat().reduced (2.0f);
    if (getToggleState())
    {
        g.setColour (juce::Colour (0xffe0281e));
        g.fillEllipse (circle);
    }

    // The outline turns red on hover or while armed and is grey otherwise, so an unarmed button
    // still shows it can be clicked.
    g.setColour (highlighted || getToggleState() ? juce::Colour (0xffe0281e) : juce::Colour (0xff6b6b6b));
    g.drawEllipse (circle, 1.5f);
}

void TrackComponent::resized()
{
    // Children are laid out as if the header were still whole. With cutAtTop 10, the caption spans
    // y -10 to 10 and only its lower half shows.
    const auto top = -cutAtTop;
    nameLabel.setBounds (0, top, 60, 20);
    instrumentBox.setBounds (0, top + 22, getWidth(), 20);
    recordArm.setBounds (getWidth() - 20, top + 2, 18, 18);
}

void TrackComponent::place (juce::Rectangle<int> full, juce::Rectangle<int> shown)
{
    const auto part = full.getIntersection (shown);
    setVisible (! part.isEmpty());
    if (part.isEmpty())
        return;

    // This must be set before resized runs, which reads it to offset the children.
    cutAtTop = part.getY() - full.getY();
    setBounds (part);
    // Called explicitly because cutAtTop can change while the size stays the same, and setBounds
    // alone would then not lay the children out again.
    resized();
}
