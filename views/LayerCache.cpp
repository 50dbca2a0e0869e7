#include "views/LayerCache.h"

#include "views/PixelTarget.h"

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
// Blended straight into the target, each row's painted pixels are blended in runs; a gap this
// narrow costs less blended than a run more.
constexpr int kLeastSpanGapPixels = 8;
} // namespace

const juce::Identifier LayerCache::paintDirectlyProperty ("quorlixPaintLayersDirectly");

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
        paintLayer (layer);
    }

    content.clear();
    spans.clear();
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::vector<bool> painted ((size_t) pixels.width);

    const auto isPainted = [&pixels] (int x, int y)
    { return reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y))->getAlpha() != 0; };

    // Where each row is painted, in runs of whole fours of pixels, blended four at once: a
    // transparent pixel blended leaves the picture as it is.
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            if (! isPainted (x, y))
                continue;

            const auto four = x - x % 4;

            if (! spans.empty() && spans.back().y == y && four - spans.back().right < kLeastSpanGapPixels)
                spans.back().right = std::min (four + 4, pixels.width);
            else
                spans.push_back ({ y, four, std::min (four + 4, pixels.width) });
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
#if DRAVLIN_PIXELS_SSE2
    const auto target = PixelTarget::of (g, imageArea);

    if (! target || target->scale != imageScale)
        return false;

    if (target->pixels == nullptr)
        return true; // nothing of it can be seen

    const auto& pixels = *target->pixels;
    const auto bounds = target->clip.getBounds();
    const juce::Image::BitmapData layer (image, juce::Image::BitmapData::readOnly);
    const auto lowBytes = _mm_set1_epi32 (0x00ff00ff);
    const auto most = _mm_set1_epi16 (255);

    // Four pixels of the layer over four of the picture: each channel becomes the layer's plus
    // the picture's times (256 - the layer's alpha) / 256, at most 255, as JUCE blends them.
    const auto blendFour = [&] (const juce::uint8* from, juce::uint8* to)
    {
        const auto source = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from));
        const auto destination = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (to));
        const auto rest = _mm_sub_epi32 (_mm_set1_epi32 (256), _mm_srli_epi32 (source, 24));
        const auto rest16 = _mm_or_si128 (rest, _mm_slli_epi32 (rest, 16));
        const auto blueRed = _mm_add_epi16 (
            _mm_and_si128 (source, lowBytes),
            _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (destination, lowBytes), rest16), 8));
        const auto greenAlpha =
            _mm_add_epi16 (_mm_srli_epi16 (source, 8),
                           _mm_srli_epi16 (_mm_mullo_epi16 (_mm_srli_epi16 (destination, 8), rest16), 8));
        const auto blended = _mm_or_si128 (_mm_min_epi16 (blueRed, most),
                                           _mm_slli_epi16 (_mm_min_epi16 (greenAlpha, most), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to), blended);
    };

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

            if (left >= right)
                continue;

            const auto* from = layer.getPixelPointer (left - origin.x, span.y);
            auto* to = pixels.getPixelPointer (left - bounds.getX(), y - bounds.getY());
            const auto width = right - left;
            auto x = 0;

            for (; x + 4 <= width; x += 4)
                blendFour (from + 4 * x, to + 4 * x);

            // The last pixels one at a time, the same sum in JUCE's own arithmetic.
            for (; x < width; ++x)
                reinterpret_cast<juce::PixelARGB*> (to + 4 * x)
                    ->blend (*reinterpret_cast<const juce::PixelARGB*> (from + 4 * x));
        }
    }

    return true;
#else
    juce::ignoreUnused (g);
    return false;
#endif
}
