/*
 * Copies the pixels under a small drawing before and after it is painted, so that a later paint
 * over the same pixels can copy the result back. draw() tries replay() first and falls back to
 * record(), which paints through g between the two copies. Both reach the image through
 * wholeAreaTarget(), so they accept the same clips. An empty after marks that nothing is kept, and
 * the other kept members count only while it is filled.
 */
#include "views/PixelReplay.h"

#include "views/PixelTarget.h"

#include <algorithm>
#include <optional>

namespace
{
/** g's target for area where g's clip is all of area and nothing beyond it. */
std::optional<PixelTarget> wholeAreaTarget (juce::Graphics& g, juce::Rectangle<int> area)
{
    // PixelTarget::of() narrows its clip to area, so a clip reaching beyond area can only be
    // noticed here.
    if (area.isEmpty() || ! area.contains (g.getClipBounds()))
        return std::nullopt;

    auto target = PixelTarget::of (g, area);

    // Several rectangles or smaller bounds would leave part of area undrawn, and a copy of it
    // incomplete.
    if (! target || target->pixels == nullptr || target->clip.getNumRectangles() != 1
        || target->clip.getBounds() != target->deviceArea)
        return std::nullopt;

    return target;
}

/** The target's pixels, row by row. */
void copyOut (const PixelTarget& target, std::vector<juce::uint32>& pixels)
{
    const auto width = target.deviceArea.getWidth();
    pixels.resize ((size_t) width * (size_t) target.deviceArea.getHeight());

    for (int y = 0; y < target.deviceArea.getHeight(); ++y)
    {
        const auto* line = reinterpret_cast<const juce::uint32*> (target.pixels->getLinePointer (y));
        // With a width of 10, row 2 starts at element 20.
        std::copy (line, line + width, pixels.begin() + (std::ptrdiff_t) y * width);
    }
}
} // namespace

PixelReplay::PixelReplay() = default;
PixelReplay::~PixelReplay() = default;

bool PixelReplay::replay (juce::Graphics& g, juce::Rectangle<int> area, const void* key, size_t keySize)
{
    // The sizes are compared before the bytes, so memcmp() stays within the kept key.
    if (after.empty() || area != keptArea || keySize != keptKey.getSize()
        || std::memcmp (key, keptKey.getData(), keySize) != 0)
        return false;

    const auto target = wholeAreaTarget (g, area);

    if (! target || target->deviceArea != keptDeviceArea || target->pixels->pixelFormat != keptFormat)
        return false;

    const auto width = keptDeviceArea.getWidth();
    const auto height = keptDeviceArea.getHeight();

    // All rows are compared before the first is written: a mismatch in the last one must still
    // leave the pixels untouched for record() to draw on.
    for (int y = 0; y < height; ++y)
    {
        const auto* line = reinterpret_cast<const juce::uint32*> (target->pixels->getLinePointer (y));

        if (! std::equal (line, line + width, before.begin() + (std::ptrdiff_t) y * width))
            return false;
    }

    for (int y = 0; y < height; ++y)
    {
        const auto row = after.begin() + (std::ptrdiff_t) y * width;
        std::copy (row, row + width, reinterpret_cast<juce::uint32*> (target->pixels->getLinePointer (y)));
    }

    return true;
}

void PixelReplay::record (juce::Graphics& g,
                          juce::Rectangle<int> area,
                          const void* key,
                          size_t keySize,
                          const std::function<void (juce::Graphics&)>& paint)
{
    // Dropped before painting, so that an early return below leaves nothing for replay() to
    // accept.
    before.clear();
    after.clear();

    std::optional<juce::Rectangle<int>> deviceArea;
    auto format = juce::Image::UnknownFormat;

    // Let go of the image before JUCE draws into it.
    if (const auto target = wholeAreaTarget (g, area))
    {
        copyOut (*target, before);
        deviceArea = target->deviceArea;
        format = target->pixels->pixelFormat;
    }

    paint (g);

    if (! deviceArea)
        return;

    // The drawing may have changed what g's clip or transform are; then nothing is kept.
    const auto target = wholeAreaTarget (g, area);

    if (! target || target->deviceArea != *deviceArea || target->pixels->pixelFormat != format)
    {
        before.clear();
        return;
    }

    copyOut (*target, after);
    keptArea = area;
    keptDeviceArea = *deviceArea;
    keptFormat = format;
    keptKey.replaceAll (key, keySize);
}
