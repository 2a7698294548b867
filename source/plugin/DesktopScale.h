#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/** The scale a Linux desktop asks of its applications through the X
    resource Xft.dpi (what ~/.Xresources, xrdb and most desktops set for
    screens at 150 or 200 %), which JUCE's own windowing does not read.
    The standalone app takes it on; in a host, the host's scale rules.
*/
namespace DesktopScale
{
    /** The dpi an X resource database's text sets with "Xft.dpi", or 0 when
        it sets none (or one no screen has).
    */
    double xftDpiOf (const juce::String& resources);

    /** The scale to put on top of what JUCE already applies for a display
        (its own scale), so that windows show at Xft.dpi / 96 in all: never
        below 1, nor above 4; 1 when no dpi is set.
    */
    double extraScale (double xftDpi, double displayScale) noexcept;

    /** Reads Xft.dpi from the display's resources and scales JUCE's windows
        by it (message thread, before windows open).
    */
    void applyToDesktop();
} // namespace DesktopScale
