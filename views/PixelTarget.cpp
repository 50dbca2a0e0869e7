#include "views/PixelTarget.h"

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

std::optional<PixelTarget> PixelTarget::of (juce::Graphics& g)
{
    PixelTarget target;

    if (! juce::getSoftwareRendererPixelTarget (g.getInternalContext(),
                                                target.image,
                                                target.clip,
                                                target.transform)
        || ! target.image.isValid())
        return std::nullopt;

    return target;
}

int PixelTarget::wholePixelScale() const noexcept
{
    const auto& t = transform;
    const auto isWhole = [] (float v) { return juce::exactlyEqual (v, std::round (v)); };

    if (! juce::exactlyEqual (t.mat01, 0.0f) || ! juce::exactlyEqual (t.mat10, 0.0f)
        || ! juce::exactlyEqual (t.mat00, t.mat11) || t.mat00 < 1.0f || t.mat00 > 64.0f || ! isWhole (t.mat00)
        || ! isWhole (t.mat02) || ! isWhole (t.mat12))
        return 0;

    return (int) t.mat00;
}

bool PixelTarget::hasWholePixels (const juce::Image::BitmapData& pixels) noexcept
{
    return pixels.pixelStride == 4
           && (pixels.pixelFormat == juce::Image::ARGB || pixels.pixelFormat == juce::Image::RGB);
}
