#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <memory>
#include <type_traits>

class CurveRows;
class LayerCache;

/**
    The one door to the drawing engine: what the product draws, described as plain values, on a
    juce::Graphics context. Where the context is JUCE's software renderer, the engine writes the
    pixels itself, the same pixels JUCE gives (a curve's antialiased edge within a few steps of
    them), and composites the layers that seldom change from images it keeps. Elsewhere, and
    while the plain drawing is on, everything is drawn through juce::Graphics.

    Threads: [message thread] everything, as painting is.
*/
class Canvas
{
public:
    explicit Canvas (juce::Graphics& context) noexcept
        : g (context)
    {
    }

    /** [message thread] With true, everything is drawn through juce::Graphics, without caches,
        left-out areas or pixels of the engine's own: the reference the quick drawing is held
        against, for tests and benchmarks. Off by default; one switch for the whole program. */
    static void setPlainDrawing (bool shouldDrawPlainly) noexcept;

    /** Fills the clip with an opaque colour, leaving out the boxes that are painted opaquely
        afterwards. */
    void fillBackground (juce::Colour colour, juce::Span<const juce::Rectangle<int>> coveredLater);

    /** Fills area with an opaque colour, as g.fillRect does. */
    void fillOpaque (juce::Rectangle<int> area, juce::Colour colour);

    /** A rectangle to fill and its colour. */
    struct Fill
    {
        juce::Rectangle<float> area;
        juce::Colour colour;
    };

    /** Fills area with an opaque background, then each of fills over it in turn, as g.fillRect
        fills them. Fills that are empty are passed over. */
    void fillRectangles (juce::Rectangle<int> area, juce::Colour background, juce::Span<const Fill> fills);

    /** The one-pixel outline of box, in whole pixels, as four rectangles: Graphics::drawRect
        takes even whole-pixel rectangles as a path, with an edge table the size of the box. */
    void drawOutline (juce::Rectangle<int> box, juce::Colour colour);

    /** A row drawn across a curve box between its two areas, as a one-unit-thick line through
        the row's middle. */
    struct Guide
    {
        int y;
        juce::Colour colour;
    };

    /**
        A box with two curves: inner filled with boxColour, the area under held, the guides over
        it and the area under current on top. A curve's points are spread evenly over the box's
        width (point i at inner.getX() + (i * inner.getWidth()) / (number of points - 1),
        truncated to whole pixels), from its bottom-left corner to its bottom-right one; each
        area reaches down to the box's bottom. The three colours are opaque.
    */
    struct CurveBox
    {
        juce::Rectangle<int> inner;
        juce::Colour boxColour;
        juce::Span<const float> held;
        juce::Colour heldColour;
        juce::Span<const Guide> guides;
        juce::Span<const float> current;
        juce::Colour currentColour;
    };

    /** What a curve box keeps between paints. */
    class Curves
    {
    public:
        Curves();
        ~Curves();

    private:
        friend class Canvas;
        std::unique_ptr<CurveRows> rows;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Curves)
    };

    void fillCurves (Curves& kept, const CurveBox& box);

    /** A curve's heights as its box places them, in 1/256 of a pixel (as JUCE places a filled
        path's edges), a height that is not a number at -1: curves placed alike fill alike. */
    template <size_t numPoints>
    static std::array<int, numPoints> placed (const std::array<float, numPoints>& heights) noexcept
    {
        std::array<int, numPoints> places;

        for (size_t i = 0; i < numPoints; ++i)
            places[i] = std::isfinite (heights[i]) ? juce::roundToInt (heights[i] * 256.0f) : -1;

        return places;
    }

    /** A layer of the picture that seldom changes, kept as an image between paints. */
    class Layer
    {
    public:
        Layer();
        ~Layer();

    private:
        friend class Canvas;
        std::unique_ptr<LayerCache> cache;
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Layer)
    };

    /**
        Draws what paint (a callable taking a juce::Graphics&) paints within area, from the
        layer's image where it is made for the same area, font, pixel scale and key. The layer
        starts with g's current font; paint sets its colours. key holds everything else the
        picture depends on: a plain value without padding (an std::array of numbers, say),
        compared byte for byte.
    */
    template <typename Key, typename Paint>
    void drawLayer (Layer& layer, juce::Rectangle<int> area, const Key& key, Paint&& paint)
    {
        static_assert (std::is_trivially_copyable_v<Key>, "the key is compared byte for byte");
        using Callable = std::remove_reference_t<Paint>;
        drawLayer (
            layer,
            area,
            &key,
            sizeof (Key),
            [] (const void* p, juce::Graphics& target)
            { (*static_cast<Callable*> (const_cast<void*> (p))) (target); },
            &paint);
    }

private:
    void drawLayer (Layer& layer,
                    juce::Rectangle<int> area,
                    const void* key,
                    size_t keySize,
                    void (*call) (const void* paint, juce::Graphics& target),
                    const void* paint);

    /** Whether the engine writes pixels itself on this context. */
    bool isQuick() const;

    juce::Graphics& g;
};
