/*
 * Reads the X server's resource text, takes the Xft.dpi it sets, and turns that into a global
 * scale for JUCE's windows. xftDpiOf parses the text. extraScale divides out the scale JUCE
 * already applies for the primary display. applyToDesktop joins the two, and only on Linux; on
 * other platforms it does nothing.
 */
#include "plugin/DesktopScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
#include <X11/Xlib.h>
#endif

namespace DesktopScale
{
    double xftDpiOf (const juce::String& resources)
    {
        // Lines such as "Xft.dpi:\t192"; the last one counts, as in xrdb.
        double dpi = 0.0;
        for (const auto& line : juce::StringArray::fromLines (resources))
        {
            const auto trimmed = line.trimStart();
            if (! trimmed.startsWith ("Xft.dpi"))
                continue;

            // The text after "Xft.dpi" must start with ':' once trimmed, so a longer name such as
            // "Xft.dpiX: 1" is skipped.
            const auto value = trimmed.fromFirstOccurrenceOf ("Xft.dpi", false, false).trimStart();
            if (! value.startsWithChar (':'))
                continue;

            const auto number = value.substring (1).trim();
            // A value with a sign, a unit or no digits, such as "-96" or "192x", leaves the dpi
            // found on an earlier line in place.
            if (number.containsOnly ("0123456789.") && number.isNotEmpty())
                dpi = number.getDoubleValue();
        }

        // A dpi outside 24 to 960, including none found (0), counts as unset.
        return dpi >= 24.0 && dpi <= 960.0 ? dpi : 0.0;
    }

    double extraScale (double xftDpi, double displayScale) noexcept
    {
        // Written as negated comparisons so that a NaN also gives 1.
        if (! (xftDpi > 0.0) || ! (displayScale > 0.0))
            return 1.0;

        // Xft.dpi 192 on a display JUCE scales by 1 gives 2; on one it already scales by 2 it
        // gives 1, and nothing is added.
        return juce::jlimit (1.0, 4.0, xftDpi / 96.0 / displayScale);
    }

    void applyToDesktop()
    {
#if JUCE_LINUX
        juce::String resources;
        if (auto* display = XOpenDisplay (nullptr))
        {
            // fromUTF8 copies the text into the juce::String before the display, which owns it, is
            // closed.
            if (const auto* text = XResourceManagerString (display))
                resources = juce::String::fromUTF8 (text);
            XCloseDisplay (display);
        }

        const auto dpi = xftDpiOf (resources);
        if (dpi <= 0.0)
            return;

        auto& desktop = juce::Desktop::getInstance();
        const auto* primary = desktop.getDisplays().getPrimaryDisplay();
        const auto scale = extraScale (dpi, primary != nullptr ? primary->scale : 1.0);
        // Only a scale above 1 is set, so a desktop that asks for nothing extra keeps JUCE's own
        // factor.
        if (scale > 1.0)
            desktop.setGlobalScaleFactor (static_cast<float> (scale));
#endif
    }
} // namespace DesktopScale
