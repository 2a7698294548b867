/*
 * Tests two DesktopScale functions, each over a table of cases. xftDpiOf reads Xft.dpi from an X
 * resources string and gives 0 when it is absent or unusable. extraScale turns that dpi and the
 * display's own scale into the further factor to apply.
 */
#include "plugin/DesktopScale.h"

#include <gtest/gtest.h>

TEST (DesktopScale, ReadsXftDpiFromTheResources)
{
    struct Case
    {
        const char* resources;
        double dpi;
    };
    // Spaces around the key and colon are allowed, and a longer key such as Xft.dpiX does not
    // match. Text, negative and very large values all give 0.
    const Case cases[] {
        { "", 0.0 },
        { "Xft.dpi:\t192\n", 192.0 },
        { "*customization:\t-color\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0 },
        { "Xft.dpi: 120.5", 120.5 },
        { "  Xft.dpi :96", 96.0 },
        { "Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0 }, // the last one counts
        { "Xft.dpiX:\t192\n", 0.0 },
        { "Xft.dpi:\tlarge\n", 0.0 },
        { "Xft.dpi:\t-192\n", 0.0 },
        { "Xft.dpi:\t1e9\n", 0.0 },
        { "Xft.dpi:\t100000\n", 0.0 },
        { "Xft.dpi:\n", 0.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DesktopScale::xftDpiOf (c.resources), c.dpi) << c.resources;
}

TEST (DesktopScale, AddsOnlyWhatJuceDoesNotAlreadyScale)
{
    struct Case
    {
        double dpi, displayScale, extra;
    };
    // 288 dpi is 3 × 96 and the display already doubles, so 3 / 2 = 1.5. Results never go below 1,
    // 960 dpi gives 4 rather than 10, and a display scale of 0 gives 1.
    const Case cases[] {
        { 0.0, 1.0, 1.0 },   // no Xft.dpi
        { 96.0, 1.0, 1.0 },  // 100 %
        { 144.0, 1.0, 1.5 }, // 150 %
        { 192.0, 1.0, 2.0 }, // 200 %
        { 192.0, 2.0, 1.0 }, // the desktop's own scale already doubles every window
        { 288.0, 2.0, 1.5 },
        { 72.0, 1.0, 1.0 }, // never smaller than JUCE makes it
        { 960.0, 1.0, 4.0 },
        { 192.0, 0.0, 1.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (DesktopScale::extraScale (c.dpi, c.displayScale), c.extra) << c.dpi << " dpi on a display at " << c.displayScale;
}
