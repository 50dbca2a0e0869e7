#include "views/PixelTarget.h"

#include <algorithm>
#include <cmath>

namespace juce
{
// Defined by our patch to JUCE's software renderer: its image, clip (in the image's pixels) and
// transform, or false where the context is another renderer or the clip is not rectangles.
bool getSoftwareRendererPixelTarget (const LowLevelGraphicsContext& context,
                                     Image& target,
                                     RectangleList<int>& clip,
                                     AffineTransform& transform);
} // namespace juce

std::optional<PixelTarget> PixelTarget::of (juce::Graphics& g, juce::Rectangle<int> area)
{
    PixelTarget target;

    if (! juce::getSoftwareRendererPixelTarget (g.getInternalContext(),
                                                target.image,
                                                target.clip,
                                                target.transform)
        || ! target.image.isValid())
        return std::nullopt;

    const auto& t = target.transform;
    const auto isWhole = [] (float v) { return juce::exactlyEqual (v, std::round (v)); };

    if (! juce::exactlyEqual (t.mat01, 0.0f) || ! juce::exactlyEqual (t.mat10, 0.0f)
        || ! juce::exactlyEqual (t.mat00, t.mat11) || t.mat00 < 1.0f || t.mat00 > 64.0f || ! isWhole (t.mat00)
        || ! isWhole (t.mat02) || ! isWhole (t.mat12))
        return std::nullopt;

    target.scale = (int) t.mat00;
    target.deviceArea = area.transformedBy (t);
    target.clip.clipTo (target.deviceArea.getIntersection (target.image.getBounds()));

    if (target.clip.isEmpty())
        return target;

    const auto bounds = target.clip.getBounds();
    target.pixels = std::make_unique<juce::Image::BitmapData> (target.image,
                                                               bounds.getX(),
                                                               bounds.getY(),
                                                               bounds.getWidth(),
                                                               bounds.getHeight(),
                                                               juce::Image::BitmapData::readWrite);

    if (target.pixels->pixelStride != 4
        || (target.pixels->pixelFormat != juce::Image::ARGB
            && target.pixels->pixelFormat != juce::Image::RGB))
        return std::nullopt;

    return target;
}

void PixelTarget::fillOpaque (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    jassert (colour.isOpaque());
    const auto target = DRAVLIN_PIXELS_SSE2 != 0 && colour.isOpaque() ? of (g, area) : std::nullopt;

    if (! target)
    {
        g.setColour (colour);
        g.fillRect (area);
        return;
    }

    if (target->pixels == nullptr)
        return; // nothing of it can be seen

#if DRAVLIN_PIXELS_SSE2
    const auto value = colour.getPixelARGB().getNativeARGB();
    const auto four = _mm_set1_epi32 ((int) value);
    const auto origin = target->clip.getBounds().getPosition();

    for (const auto& r : target->clip)
    {
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* line = reinterpret_cast<juce::uint32*> (target->pixels->getLinePointer (y - origin.y))
                         + (r.getX() - origin.x);
            auto x = 0;

            for (; x + 4 <= r.getWidth(); x += 4)
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + x), four);

            std::fill (line + x, line + r.getWidth(), value);
        }
    }
#endif
}
