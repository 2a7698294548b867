#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/** A line that says why something asked was not done (a paste with no room,
    a move onto a clip), in free space of a view; it fades after a few seconds
    and asks for nothing: no box, no button.
*/
class Notice final : public juce::Component,
                     private juce::Timer
{
public:
    Notice()
    {
        setInterceptsMouseClicks (false, false);
        setVisible (false);
    }

    /** Shows text from now on, for shownMs, then fades it out. */
    void show (const juce::String& newText)
    {
        text = newText;
        shownAt = juce::Time::getMillisecondCounterHiRes();
        setAlpha (1.0f);
        setVisible (true);
        repaint();
        startTimerHz (30);
    }

    /** What it says, or an empty string once it has faded. */
    juce::String getText() const { return isVisible() ? text : juce::String(); }

    void paint (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (0xcc000000));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
        g.setColour (juce::Colour (0xffffd27f));
        g.setFont (juce::jmin (15.0f, (float) getHeight() * 0.55f));
        g.drawFittedText (text, getLocalBounds().reduced (8, 2), juce::Justification::centredLeft, 1, 0.7f);
    }

    static constexpr double shownMs = 4000.0, fadeMs = 600.0;

private:
    void timerCallback() override
    {
        const auto age = juce::Time::getMillisecondCounterHiRes() - shownAt;
        if (age < shownMs)
            return;

        if (age >= shownMs + fadeMs)
        {
            stopTimer();
            setVisible (false);
            return;
        }

        setAlpha ((float) (1.0 - (age - shownMs) / fadeMs));
    }

    juce::String text;
    double shownAt = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Notice)
};
