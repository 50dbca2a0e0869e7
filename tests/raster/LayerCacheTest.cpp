/*
 * Draws the same text through one kept layer at two font heights, then compares the second picture
 * with the first and with one from an unused layer.
 */
#include "raster/Canvas.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
juce::Image pictureFrom (Canvas::Layer& layer, float fontHeight)
{
    const juce::Rectangle<int> area (0, 0, 120, 40);
    // Key and area are the same in every call, so only the font height can tell the layer that its
    // picture is out of date.
    const std::array<int, 1> key{ 7 };
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setFont (fontHeight);
    Canvas (g).drawLayer (layer,
                          area,
                          key,
                          [area] (juce::Graphics& target)
                          {
                              target.setColour (juce::Colours::white);
                              target.drawText ("-12.5", area, juce::Justification::centred);
                          });
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    auto count = 0;

    // The bounds are a's alone; both pictures here are 120 by 40.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

// The layer is painted with the caller's font, so the same key and area with another font must
// not composite the text of the old one.
TEST (LayerCache, AnotherFontPaintsTheLayerAgain)
{
    Canvas::Layer reused, fresh;
    const auto small = pictureFrom (reused, 10.0f);
    const auto large = pictureFrom (reused, 24.0f);

    // A layer reused unchanged would give a count of 0 here.
    EXPECT_GT (differingPixels (small, large), 0);
    // Differing is not enough: leftovers of the 10-unit text under the new one would show against
    // a fresh layer.
    EXPECT_EQ (differingPixels (large, pictureFrom (fresh, 24.0f)), 0);
}
} // namespace
