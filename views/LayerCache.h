#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>
#include <type_traits>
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
    painted directly, as does a caller that asks for it.

    Threads: [message thread] everything.
*/
class LayerCache
{
public:
    LayerCache();
    ~LayerCache();

    /**
        Draws the layer that paintLayer paints on g within area (in g's coordinates), or has
        paintLayer paint on g directly when paintDirectly is true. The layer starts with g's
        current font; paintLayer sets its colours. key holds everything the layer's picture
        depends on besides area, the font and g's pixel scale; it must be a plain value without
        padding (an std::array of numbers, say), compared byte for byte.
    */
    template <typename Key, typename PaintLayer>
    void draw (juce::Graphics& g,
               juce::Rectangle<int> area,
               const Key& key,
               PaintLayer&& paintLayer,
               bool paintDirectly = false)
    {
        static_assert (std::is_trivially_copyable_v<Key>, "the key is compared byte for byte");

        const auto scale = paintDirectly ? 0 : compositingScale (g, area);

        if (scale == 0)
        {
            paintLayer (g);
            return;
        }

        if (! isMadeFor (g.getCurrentFont(), area, scale, &key, sizeof (Key)))
            paintInto (g.getCurrentFont(), area, scale, &key, sizeof (Key), paintLayer);

        composite (g);
    }

    /**
        Where a view's scale along its bottom edge can paint: ticks from tickTopAboveBottom above
        the edge down to the labels, and labels in boxes twice the label pitch wide (the pitch
        never exceeds 34.5 pixels), centred from 11.5 pixels after the view's left edge to 5.75
        before its right edge, shifted 4 pixels right.
    */
    static juce::Rectangle<int> bottomScaleArea (juce::Rectangle<int> viewBounds, float tickTopAboveBottom);

    /** A component property (true or false) that asks whoever paints the component's layers,
        a look and feel say, to paint them directly. */
    static const juce::Identifier paintDirectlyProperty;

    /** Whether g is a context this cache composites onto. */
    static bool canComposite (juce::Graphics& g);

private:
    /** The whole pixel scale to composite onto g at, or 0 to paint the layer directly. */
    int compositingScale (juce::Graphics& g, juce::Rectangle<int> area) const;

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
                    const std::function<void (juce::Graphics&)>& paintLayer);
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
