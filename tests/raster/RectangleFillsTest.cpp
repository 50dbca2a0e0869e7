#include "raster/RectangleFills.h"

#include "support/PatternedImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RowFillCase
{
    const char* name;
    std::vector<RectangleFills::Fill> fills;
};

const juce::Colour kBackground (0xff203040);
const juce::Rectangle<int> kArea (3, 2, 30, 24);

// What JUCE's own drawing gives: the background, then each rectangle.
void drawThroughJuce (juce::Graphics& g, const std::vector<RectangleFills::Fill>& fills)
{
    g.setColour (kBackground);
    g.fillRect (kArea);

    for (const auto& fill : fills)
    {
        g.setColour (fill.colour);
        g.fillRect (fill.area);
    }
}

// The rows written one by one give JUCE's pixels to the bit: edges within a row, rows within a
// pixel, a rectangle one pixel wide, a single full row, rectangles over one another, a colour
// that is not opaque; with the origin moved, and at twice the pixels.
TEST (RectangleFills, FillsAsJuceFillsRectangles)
{
    const juce::Colour red (0xffd02010), green (0xff10c060), glass (0x80ffffff);
    const std::vector<RowFillCase> cases{
        { "whole pixels", { { { 5.0f, 4.0f, 10.0f, 12.0f }, red } } },
        { "fractional edges", { { { 5.3f, 4.6f, 10.45f, 12.2f }, red } } },
        { "within one column", { { { 7.2f, 4.0f, 0.5f, 9.7f }, red } } },
        { "within one row", { { { 6.5f, 9.1f, 14.2f, 0.6f }, green } } },
        { "one pixel wide", { { { 9.0f, 3.25f, 1.0f, 8.5f }, green } } },
        { "one full row", { { { 4.7f, 7.0f, 11.6f, 1.0f }, red } } },
        { "one full row between parts", { { { 4.7f, 6.5f, 11.6f, 2.0f }, red } } },
        { "bars and a marker",
          { { { 8.4f, 3.3f, 6.8f, 7.45f }, green },
            { { 8.4f, 10.75f, 6.8f, 14.25f }, red },
            { { 16.4f, 12.0f, 6.8f, 13.0f }, red },
            { { 8.4f, 5.1f, 6.8f, 2.0f }, glass } } },
        { "empty", { { { 8.0f, 5.0f, 0.0f, 3.0f }, red } } },
    };

    for (const auto& c : cases)
    {
        for (const auto scale : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.name) + " at scale " + juce::String (scale));
            auto expected = patternedImage (40 * scale, 30 * scale);
            auto actual = expected.createCopy();

            {
                juce::Graphics g (expected);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                g.setOrigin ({ 2, 1 });
                drawThroughJuce (g, c.fills);
            }

            {
                juce::Graphics g (actual);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                g.setOrigin ({ 2, 1 });
                ASSERT_TRUE (RectangleFills::fillInRows (g, kArea, kBackground, c.fills));
            }

            EXPECT_TRUE (samePixels (actual, expected));
        }
    }
}

// Where the rows cannot be written whole, nothing is: the caller draws through JUCE instead.
TEST (RectangleFills, DeclinesWhatItCannotWriteWhole)
{
    const std::vector<RectangleFills::Fill> inside{ { { 5.5f, 4.0f, 10.0f, 12.0f }, juce::Colours::red } };
    const std::vector<RectangleFills::Fill> beyond{ { { 5.5f, 4.0f, 40.0f, 12.0f }, juce::Colours::red } };
    const auto before = patternedImage (40, 30);

    const auto declines = [&] (const std::vector<RectangleFills::Fill>& fills, auto&& setUp)
    {
        auto image = before.createCopy();
        bool wrote = false;

        {
            juce::Graphics g (image);
            setUp (g);
            wrote = RectangleFills::fillInRows (g, kArea, kBackground, fills);
        }

        return ! wrote && samePixels (image, before);
    };

    EXPECT_TRUE (declines (beyond, [] (juce::Graphics&) {}));
    EXPECT_TRUE (declines (inside, [] (juce::Graphics& g) { g.reduceClipRegion (0, 0, 20, 30); }));
    EXPECT_TRUE (declines (inside, [] (juce::Graphics& g) { g.excludeClipRegion ({ 10, 10, 2, 2 }); }));
    EXPECT_TRUE (
        declines (inside, [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); }));
}
} // namespace
