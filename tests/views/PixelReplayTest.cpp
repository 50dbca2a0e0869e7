#include "views/PixelReplay.h"

#include "support/PatternedImage.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
const juce::Rectangle<int> kArea (20, 10, 18, 18);

// Thin antialiased strokes over one another, reaching past the area, as the corner resizer's do.
void strokes (juce::Graphics& g)
{
    g.setColour (juce::Colours::lightgrey.withAlpha (0.8f));
    g.drawLine (20.0f, 29.0f, 39.0f, 10.0f, 1.35f);
    g.setColour (juce::Colours::darkgrey);
    g.drawLine (26.0f, 29.0f, 39.0f, 16.3f, 1.35f);
}

struct ReplayCase
{
    const char* name;
    juce::uint32 seedBelow; // the pattern under the second paint (the first paint's is 0)
    std::function<void (juce::Graphics&)> prepareContext;
    bool clipToArea; // as a component's context is clipped to its bounds
    int key;
    bool replays;
};

// The second paint writes the first paint's pixels only where everything they depend on is the
// same; whichever way it goes, its pixels are those that drawing gives.
TEST (PixelReplay, WritesAgainOnlyWhatDrawingWouldGive)
{
    const auto same = [] (juce::Graphics&) {};
    const std::array<ReplayCase, 6> cases{ {
        { "the same pixels under it, in another image", 0, same, true, 1, true },
        { "other pixels under it", 0x000100u, same, true, 1, false },
        { "a clip of part of it",
          0,
          [] (juce::Graphics& g) { g.reduceClipRegion (20, 10, 9, 18); },
          true,
          1,
          false },
        { "a clip beyond it", 0, same, false, 1, false },
        { "another key", 0, same, true, 2, false },
        { "the context's origin moved", 0, [] (juce::Graphics& g) { g.setOrigin (1, 0); }, true, 1, false },
    } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PixelReplay replay;
        int paints = 0;
        const auto paint = [&paints] (juce::Graphics& g)
        {
            ++paints;
            strokes (g);
        };

        auto first = patternedImage (48, 36);
        {
            juce::Graphics g (first);
            g.reduceClipRegion (kArea);
            replay.draw (g, kArea, 1, paint);
        }

        auto second = patternedImage (48, 36, c.seedBelow);
        auto drawn = second.createCopy();
        {
            juce::Graphics g (second);
            c.prepareContext (g);
            if (c.clipToArea)
                g.reduceClipRegion (kArea);
            replay.draw (g, kArea, c.key, paint);
        }
        {
            juce::Graphics g (drawn);
            c.prepareContext (g);
            if (c.clipToArea)
                g.reduceClipRegion (kArea);
            strokes (g);
        }

        EXPECT_EQ (paints, c.replays ? 1 : 2);
        EXPECT_TRUE (samePixels (second, drawn));
    }
}
} // namespace
