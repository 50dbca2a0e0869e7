#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    A layer of a picture that seldom changes (scale labels and ticks over the moving bars and
    curves), painted once into an image and then composited at every paint until what it shows
    changes.

    Compositing what a layer painted onto a transparent image gives the same pixels as painting
    it straight onto the picture wherever the layer's own strokes do not overlap; where they do
    (a tick running through the antialiased edge of a neighbouring label), the blend is rounded
    once instead of twice and a channel may differ by one or two steps.

    Only JUCE's software renderer composites: it is where painting text costs the message thread
    most, and where the image is already in the picture's own pixels. Other renderers, and pixel
    scales that are not whole numbers (whose image would land between pixels), get the layer
    painted directly.

    Threads: [message thread] everything.
*/
class LayerCache
{
public:
    LayerCache();
    ~LayerCache();

    /** What paints the layer, handed through without a copy: call (paint, g). */
    struct Painter
    {
        void (*call) (const void* paint, juce::Graphics& g);
        const void* paint;
    };

    /**
        Composites the layer that painter paints within area (in g's coordinates), painting it
        anew first where the font, the area, g's pixel scale or the key differ from the last time.
        The layer starts with g's current font; the painter sets its colours. The key holds
        everything else the layer's picture depends on, compared byte for byte. Returns false,
        having drawn nothing, where g is not a context the cache composites onto.
    */
    bool
        draw (juce::Graphics& g, juce::Rectangle<int> area, const void* key, size_t keySize, Painter painter);

private:
    bool isMadeFor (const juce::Font& font,
                    juce::Rectangle<int> area,
                    int scale,
                    const void* key,
                    size_t keySize) const noexcept;
    void paintInto (const juce::Font& font,
                    juce::Rectangle<int> area,
                    int scale,
                    const void* key,
                    size_t keySize,
                    Painter painter);
    void composite (juce::Graphics& g) const;
    /** Blends the image's pieces straight into the software renderer's image, as JUCE blends
        an image; false where g gives no such access. */
    bool blendIntoTarget (juce::Graphics& g) const;

    juce::Image image;
    juce::Rectangle<int> imageArea;
    int imageScale = 0;
    juce::Font imageFont{ juce::FontOptions{} };
    juce::MemoryBlock imageKey;
    /** The pieces of the image that are not transparent, in the image's logical pixels: all
        that compositing through juce::Graphics touches. */
    juce::Array<juce::Rectangle<int>> content;

    /** A run of one row of the image, in its own pixels, that holds its painted pixels there
        (and short transparent gaps between them): all that blending into the target touches. */
    struct Span
    {
        int y, left, right;
    };

    std::vector<Span> spans;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerCache)
};
