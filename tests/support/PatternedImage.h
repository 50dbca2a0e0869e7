#pragma once

#include <juce_graphics/juce_graphics.h>

/** A picture with a pattern in it (another one for another seed), so that pixels written outside
    their place show. */
inline juce::Image patternedImage (int width, int height, juce::uint32 seed = 0)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x,
                              y,
                              juce::Colour ((juce::uint32) (
                                  0xff000000u | (((juce::uint32) (x * 7919 + y * 104729)) ^ seed))));

    return image;
}

inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
