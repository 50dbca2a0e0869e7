#include "raster/LayerCache.h"

#include "raster/PixelKernels.h"
#include "raster/RendererTarget.h"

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
// Blended straight into the target, each row's painted pixels are blended in runs of whole
// eights, as many as the widest kernels blend at once; a gap this narrow costs less blended than
// a run more.
constexpr int kSpanPixels = 8;
constexpr int kLeastSpanGapPixels = 8;
} // namespace

LayerCache::LayerCache() = default;

LayerCache::~LayerCache() = default;

bool LayerCache::draw (juce::Graphics& g,
                       juce::Rectangle<int> area,
                       const void* key,
                       size_t keySize,
                       Painter painter)
{
    if (area.isEmpty() || ! RendererTarget::isSoftwareRenderer (g))
        return false;

    const auto scale = (int) g.getInternalContext().getPhysicalPixelScaleFactor();

    if (! isMadeFor (g.getCurrentFont(), area, scale, key, keySize))
        paintInto (g.getCurrentFont(), area, scale, key, keySize, painter);

    composite (g);
    return true;
}

bool LayerCache::isMadeFor (const juce::Font& font,
                            juce::Rectangle<int> area,
                            int scale,
                            const void* key,
                            size_t keySize) const noexcept
{
    return image.isValid() && area == imageArea && scale == imageScale && font == imageFont
           && keySize == imageKey.getSize() && std::memcmp (key, imageKey.getData(), keySize) == 0;
}

void LayerCache::paintInto (const juce::Font& font,
                            juce::Rectangle<int> area,
                            int scale,
                            const void* key,
                            size_t keySize,
                            Painter painter)
{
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
        layer.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY())
                                .scaled ((float) scale));
        painter.call (painter.paint, layer);
    }

    content.clear();
    spans.clear();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<bool> painted ((size_t) pixels.width);

    const auto isPainted = [&pixels] (int x, int y)
    { return reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0; };

    // Where each row is painted, in runs of whole eights of pixels: a transparent pixel blended
    // leaves the picture as it is.
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            if (! isPainted (x, y))
                continue;

            const auto eight = x - x % kSpanPixels;
            const auto end = std::min (eight + kSpanPixels, pixels.width);

            if (! spans.empty() && spans.back().y == y && eight - spans.back().right < kLeastSpanGapPixels)
                spans.back().right = end;
            else
                spans.push_back ({ y, eight, end });
        }
    }

    // Where the image is painted, band by band: the columns that hold a painted pixel anywhere
    // in the band, in runs.
    for (int bandTop = 0; bandTop < pixels.height; bandTop += kBandRows * scale)
    {
        const auto bandBottom = std::min (bandTop + kBandRows * scale, pixels.height);
        std::fill (painted.begin(), painted.end(), false);

        for (int y = bandTop; y < bandBottom; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (isPainted (x, y))
                    painted[(size_t) x] = true;

        int runStart = -1;
        int runEnd = -1;

        const auto addRun = [&]
        {
            // In whole logical pixels.
            const auto left = runStart / scale;
            const auto right = (runEnd + scale - 1) / scale;
            content.add ({ left, bandTop / scale, right - left, (bandBottom - bandTop) / scale });
        };

        for (int x = 0; x < pixels.width; ++x)
        {
            if (! painted[(size_t) x])
                continue;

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
    // JUCE blends an image through an EdgeTable made afresh for each piece.
    if (blendIntoTarget (g))
        return;

    const juce::Graphics::ScopedSaveState saved (g);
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

bool LayerCache::blendIntoTarget (juce::Graphics& g) const
{
    const auto target = RendererTarget::of (g, imageArea);

    if (! target || target->scale != imageScale)
        return false;

    if (target->pixels == nullptr)
        return true; // nothing of it can be seen

    const juce::Image::BitmapData layer (image, juce::Image::BitmapData::readOnly);
    const auto blendLine = PixelKernels::chosen().blendLine;

    // The image's pixels land on the picture's from here on, one to one.
    const auto origin = imageArea.getPosition().transformedBy (target->transform);

    for (const auto& r : target->clip)
    {
        for (const auto& span : spans)
        {
            const auto y = origin.y + span.y;

            if (y < r.getY() || y >= r.getBottom())
                continue;

            const auto left = std::max (origin.x + span.left, r.getX());
            const auto right = std::min (origin.x + span.right, r.getRight());

            if (left < right)
                blendLine (layer.getPixelPointer (left - origin.x, span.y),
                           reinterpret_cast<juce::uint8*> (target->pixelsAt (left, y)),
                           right - left);
        }
    }

    return true;
}
