/*
 * Paints a drawing once into a transparent image at the display's pixel scale, then copies only
 * the rectangles of it that hold painted pixels. compositingScale() gives the scale to paint at,
 * isMadeFor() tells whether the stored image still fits the request, paintInto() remakes it and
 * composite() copies it. The image, its area, scale, font, key and rectangles describe one
 * another, so paintInto() replaces them all together.
 */
#include "views/LayerCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// What is composited is found in bands of this many rows, and a band's transparent gaps
// narrower than kLeastGapPixels are composited with it: each piece drawn costs about as much
// as a few hundred transparent pixels do.
constexpr int kBandRows = 8;
constexpr int kLeastGapPixels = 32;
} // namespace

LayerCache::LayerCache() = default;

LayerCache::~LayerCache() = default;

juce::Rectangle<int> LayerCache::bottomScaleArea (juce::Rectangle<int> viewBounds, float tickTopAboveBottom)
{
    // The widest box reaches 11.5 - 34.5 + 4 left of the view and -5.75 + 34.5 + 4 right of it;
    // two pixels more on every side hold the antialiased edges.
    const auto top = viewBounds.getBottom() - (int) std::ceil (tickTopAboveBottom) - 2;
    // With the two pixels, -19 becomes -21 and 32.75 becomes 34.75, rounded up to 35.
    return juce::Rectangle<int>::leftTopRightBottom (viewBounds.getX() - 21,
                                                     top,
                                                     viewBounds.getRight() + 35,
                                                     viewBounds.getBottom() + 2);
}

bool LayerCache::canComposite (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();

    // A whole scale makes each logical pixel a whole block of image pixels: 2 passes, 1.5 does
    // not.
    return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) != nullptr && scale >= 1.0f
           && juce::exactlyEqual (scale, std::floor (scale));
}

int LayerCache::compositingScale (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Usable scales start at 1, so 0 can only mean that the layer cannot be composited here.
    if (area.isEmpty() || ! canComposite (g))
        return 0;

    return (int) g.getInternalContext().getPhysicalPixelScaleFactor();
}

bool LayerCache::isMadeFor (const juce::Font& font,
                            juce::Rectangle<int> area,
                            int scale,
                            const void* key,
                            size_t keySize) const noexcept
{
    // The sizes are compared first, so memcmp never reads past the stored key.
    return image.isValid() && area == imageArea && scale == imageScale && font == imageFont
           && keySize == imageKey.getSize() && std::memcmp (key, imageKey.getData(), keySize) == 0;
}

void LayerCache::paintInto (const juce::Font& font,
                            juce::Rectangle<int> area,
                            int scale,
                            const void* key,
                            size_t keySize,
                            const std::function<void (juce::Graphics&)>& paintLayer)
{
    // Starts fully transparent, because the scan below takes any pixel with non-zero alpha as
    // painted.
    image = juce::Image (juce::Image::ARGB,
                         area.getWidth() * scale,
                         area.getHeight() * scale,
                         true,
                         juce::SoftwareImageType());
    imageArea = area;
    imageScale = scale;
    imageFont = font;
    imageKey.replaceAll (key, keySize);

    {
        juce::Graphics layer (image);
        layer.setFont (font);
        // Moves the area's corner to the image's origin, then scales: with the area at x = -21 and
        // scale 2, x = -11 lands in column 20.
        layer.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                .scaled ((float) scale));
        paintLayer (layer);
    }

    // Where the image is painted, band by band: the columns that hold a painted pixel anywhere
    // in the band, in runs.
    content.clear();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<bool> painted ((size_t) pixels.width);

    // The image height is a multiple of scale, so band edges are too, and addRun's divisions of
    // them are exact.
    for (int bandTop = 0; bandTop < pixels.height; bandTop += kBandRows * scale)
    {
        const auto bandBottom = std::min (bandTop + kBandRows * scale, pixels.height);
        std::fill (painted.begin(), painted.end(), false);

        for (int y = bandTop; y < bandBottom; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0)
                    painted[(size_t) x] = true;

        int runStart = -1;
        int runEnd = -1;

        const auto addRun = [&]
        {
            // In whole logical pixels.
            const auto left = runStart / scale;
            // Rounds outwards to keep partly covered logical pixels: at scale 2, runStart 5 and
            // runEnd 9 give 2 to 5.
            const auto right = (runEnd + scale - 1) / scale;
            content.add ({ left, bandTop / scale, right - left, (bandBottom - bandTop) / scale });
        };

        for (int x = 0; x < pixels.width; ++x)
        {
            if (! painted[(size_t) x])
                continue;

            // runEnd is one past the last painted column. At scale 1, after column 10, column 42
            // leaves a gap of 31 and extends the run; column 43 starts a new one.
            if (runStart >= 0 && x - runEnd >= kLeastGapPixels * scale)
            {
                addRun();
                runStart = -1;
            }

            if (runStart < 0)
                runStart = x;

            runEnd = x + 1;
        }

        if (runStart >= 0)
            addRun();
    }
}

void LayerCache::composite (juce::Graphics& g) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    // drawImage applies the context's current opacity, which would otherwise fade the layer.
    g.setOpacity (1.0f);

    for (const auto& r : content)
    {
        g.drawImage (image,
                     imageArea.getX() + r.getX(),
                     imageArea.getY() + r.getY(),
                     r.getWidth(),
                     r.getHeight(),
                     r.getX() * imageScale,
                     r.getY() * imageScale,
                     r.getWidth() * imageScale,
                     r.getHeight() * imageScale);
    }
}
