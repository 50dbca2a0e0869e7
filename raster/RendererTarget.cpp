/*
 * Finds where a context's drawing lands in memory and whether code may write there itself.
 * RendererTarget::of() gets the image, clip and transform from the renderer, rejects transforms
 * that do not keep to whole pixels, cuts the clip to the area and the image, and then opens the
 * pixels. Its callers must tell two results apart: no target means draw another way, while a
 * target with null pixels means nothing is visible.
 */
#include "raster/RendererTarget.h"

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

std::optional<RendererTarget> RendererTarget::of (juce::Graphics& g, juce::Rectangle<int> area)
{
    RendererTarget target;

    if (! juce::getSoftwareRendererPixelTarget (g.getInternalContext(),
                                                target.image,
                                                target.clip,
                                                target.transform)
        || ! target.image.isValid())
        return std::nullopt;

    const auto& t = target.transform;
    const auto isWhole = [] (float v) { return juce::exactlyEqual (v, std::round (v)); };

    // A scale of 2 moved by 10 pixels passes; a scale of 1.5, or a move by 10.5, is declined.
    if (! juce::exactlyEqual (t.mat01, 0.0f) || ! juce::exactlyEqual (t.mat10, 0.0f)
        || ! juce::exactlyEqual (t.mat00, t.mat11) || t.mat00 < 1.0f || t.mat00 > 64.0f || ! isWhole (t.mat00)
        || ! isWhole (t.mat02) || ! isWhole (t.mat12))
        return std::nullopt;

    target.scale = (int) t.mat00;
    // With scale 2 and a translation of (3, 0), the area (10, 5, 20, 8) becomes (23, 10, 40, 16).
    target.deviceArea = area.transformedBy (t);
    target.clip.clipTo (target.deviceArea.getIntersection (target.image.getBounds()));

    // Leaves before any pixels are opened, so pixelsAt() must not be called on this target.
    if (target.clip.isEmpty())
        return target;

    const auto bounds = target.clip.getBounds();
    // The opened block counts its rows and columns from this corner, which pixelsAt() subtracts.
    target.pixelsOrigin = bounds.getPosition();
    target.pixels = std::make_unique<juce::Image::BitmapData> (target.image,
                                                               bounds.getX(),
                                                               bounds.getY(),
                                                               bounds.getWidth(),
                                                               bounds.getHeight(),
                                                               juce::Image::BitmapData::readWrite);

    // An RGB image may pack its pixels in three bytes, where stepping by 32-bit values would land
    // on the wrong ones.
    if (target.pixels->pixelStride != 4
        || (target.pixels->pixelFormat != juce::Image::ARGB
            && target.pixels->pixelFormat != juce::Image::RGB))
        return std::nullopt;

    return target;
}

bool RendererTarget::isSoftwareRenderer (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();

    // Looks at neither the clip nor any rotation, so RendererTarget::of() can still decline a
    // context that passes here.
    return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) != nullptr && scale >= 1.0f
           && juce::exactlyEqual (scale, std::floor (scale));
}
