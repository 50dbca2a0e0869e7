#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

/**
    A small drawing that JUCE's software renderer makes at every paint over the same pixels (the
    corner resizer's strokes over the editor's background), drawn once and then written again.

    JUCE's renderer gives the same pixels for the same drawing over the same pixels, at the same
    place in an image of the same kind and with the same clip. So the first paint draws through juce::Graphics
   and keeps the area's pixels from before and after; a later paint whose area holds the pixels from before
   again writes the ones from after, which are then exactly what drawing would give. Only where a paint's clip
   is the whole area, so that nothing is drawn outside it and all of it is kept. Anything else (another
   renderer, a part of the area, different pixels under it, another key) draws through juce::Graphics, and
   keeps what it can for the next paint.

    Threads: [message thread] everything.
*/
class PixelReplay
{
public:
    PixelReplay();
    ~PixelReplay();

    /**
        Draws what paint draws on g within area (in g's coordinates), or writes it again. key
        holds everything the drawing depends on besides area, g's transform and the pixels
        under it; it must be a plain value without padding (an std::array of numbers, say),
        compared byte for byte. With paintDirectly, paint always draws.
    */
    template <typename Key, typename Paint>
    void draw (juce::Graphics& g,
               juce::Rectangle<int> area,
               const Key& key,
               Paint&& paint,
               bool paintDirectly = false)
    {
        static_assert (std::is_trivially_copyable_v<Key>, "the key is compared byte for byte");

        if (paintDirectly)
            paint (g);
        else if (! replay (g, area, &key, sizeof (Key)))
            record (g, area, &key, sizeof (Key), paint);
    }

private:
    /** Writes the kept pixels where g, area and key are those they were kept for and the pixels
        under them are the same; false otherwise, having written nothing. */
    bool replay (juce::Graphics& g, juce::Rectangle<int> area, const void* key, size_t keySize);
    /** Draws through g, keeping the pixels from before and after where g's clip is the area. */
    void record (juce::Graphics& g,
                 juce::Rectangle<int> area,
                 const void* key,
                 size_t keySize,
                 const std::function<void (juce::Graphics&)>& paint);

    juce::Rectangle<int> keptArea, keptDeviceArea;
    /** JUCE blends into an RGB image otherwise than into an ARGB one. */
    juce::Image::PixelFormat keptFormat = juce::Image::UnknownFormat;
    juce::MemoryBlock keptKey;
    /** The area's pixels, row by row, before and after the drawing; empty while nothing is kept. */
    std::vector<juce::uint32> before, after;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PixelReplay)
};
