#include "raster/CurveRows.h"
#include "raster/Canvas.h"
#include "raster/CurveStrips.h"
#include "raster/PixelKernels.h"
#include "support/PlainDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>

namespace
{
enum class Shape
{
    empty,      // both curves on the box's floor: nothing but the box
    full,       // both at the top: the current area covers everything
    spectrum,   // a rough spectrum with the hold a little above it
    holdAbove,  // the hold high, the current reading low and flat
    spikes,     // every other point at the top: steep edges, many per pixel column
    halfPixels, // points on half rows, where coverage is split between two pixels
};

struct DrawingCase
{
    const char* name;
    int width, height; // of the box's inside
    Shape shape;
    bool guides; // the spectrum's two guide lines between the areas, or none (the histogram)
    int scale;   // pixels per unit of the drawing's coordinates
    juce::Image::PixelFormat format;
};

void PrintTo (const DrawingCase& c, std::ostream* os) { *os << c.name; }

std::string drawingCaseName (const ::testing::TestParamInfo<DrawingCase>& info) { return info.param.name; }

// The box's inside sits at an odd place in a picture with room around it, so that a pixel written
// outside it shows.
constexpr int kLeft = 7;
constexpr int kTop = 5;
constexpr int kMargin = 4;
const juce::Colour kBackground (0xff2a5b7c);
const juce::Colour kBox (0xff000000);
const juce::Colour kHeld (0xff003020);
const juce::Colour kCurrent (0xff609000);

/** Deterministic values in 0..1, the same on every machine. */
float pseudoRandom (int i) noexcept
{
    const auto bits = (unsigned) i * 1103515245u + 12345u;
    return (float) ((bits >> 8) & 0xffffu) / 65535.0f;
}

// As many points as the views' curves have.
constexpr int kNumPoints = 320;
using Curve = std::array<float, kNumPoints>;

std::array<Curve, 2> curvesFor (Shape shape, juce::Rectangle<int> inner)
{
    std::array<Curve, 2> curves{};
    auto& [held, current] = curves;
    const auto top = (float) inner.getY();
    const auto h = (float) inner.getHeight();

    for (int i = 0; i < kNumPoints; ++i)
    {
        const auto n = (size_t) i;
        const auto u = (float) i / (float) (kNumPoints - 1);

        switch (shape)
        {
            case Shape::empty:
                held[n] = current[n] = top + h;
                break;
            case Shape::full:
                held[n] = current[n] = top;
                break;
            case Shape::spectrum:
            {
                const auto level = 0.55f + 0.3f * std::sin (u * 9.0f) - 0.25f * u + 0.1f * pseudoRandom (i);
                current[n] = top + (1.0f - juce::jlimit (0.0f, 1.0f, level)) * h;
                held[n] = top + (1.0f - juce::jlimit (0.0f, 1.0f, level + 0.08f)) * h;
                break;
            }
            case Shape::holdAbove:
                held[n] = top + (0.1f + 0.05f * pseudoRandom (i)) * h;
                current[n] = top + 0.8f * h;
                break;
            case Shape::spikes:
                current[n] = i % 2 == 0 ? top : top + h * (0.6f + 0.4f * pseudoRandom (i));
                held[n] = top + 0.3f * h * pseudoRandom (i + 1000);
                break;
            case Shape::halfPixels:
                current[n] = top + std::floor (h * (0.3f + 0.4f * u)) + 0.5f;
                held[n] = top + std::floor (h * 0.2f) + 0.5f;
                break;
        }
    }

    return curves;
}

/** The drawing of one case through a canvas keeping curves, quick or plain, in a picture of its
    own. With clipOut non-empty, that part of the picture is clipped away first. */
juce::Image draw (Canvas::Curves& areas, const DrawingCase& c, bool quick, juce::Rectangle<int> clipOut = {})
{
    const juce::Rectangle<int> inner (kLeft, kTop, c.width, c.height);
    const auto [held, current] = curvesFor (c.shape, inner);

    juce::Image image (c.format,
                       (kLeft + c.width + kMargin) * c.scale,
                       (kTop + c.height + kMargin) * c.scale,
                       false,
                       juce::SoftwareImageType());
    image.clear (image.getBounds(), kBackground);

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) c.scale));
    g.excludeClipRegion (clipOut);

    const auto guideRow = [&] (float fraction)
    { return inner.getY() + (int) ((float) inner.getHeight() * fraction); };
    const std::array<Canvas::Guide, 2> guides{ Canvas::Guide{ guideRow (0.25f), juce::Colour (0x80ff4000) },
                                               Canvas::Guide{ guideRow (0.5f), juce::Colour (0x40ffa000) } };

    const ScopedPlainDrawing plain (! quick);
    Canvas (g).fillCurves (
        areas,
        { inner, kBox, held, kHeld, { guides.data(), c.guides ? guides.size() : 0 }, current, kCurrent });
    return image;
}

struct Difference
{
    int pixels = 0;
    int largestStep = 0; // of 255, in any channel
    juce::Point<int> first{ -1, -1 };
};

/** How a and b differ, over the pixels where counts (x, y) says so. */
template <typename Counts>
Difference compare (const juce::Image& a, const juce::Image& b, Counts&& counts)
{
    Difference d;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);

            if (p == q || ! counts (x, y))
                continue;

            if (d.pixels++ == 0)
                d.first = { x, y };

            for (auto step :
                 { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue() })
                d.largestStep = std::max (d.largestStep, std::abs (step));
        }
    }

    return d;
}

Difference compare (const juce::Image& a, const juce::Image& b)
{
    return compare (a, b, [] (int, int) { return true; });
}

/** Whether pixel (x, y) of a case's picture lies on a curve's edge: within a pixel of a row the
    curve crosses in that pixel column or the next one on either side. */
bool onAnEdge (const DrawingCase& c, int x, int y)
{
    const juce::Rectangle<int> inner (kLeft, kTop, c.width, c.height);

    for (const auto& curve : curvesFor (c.shape, inner))
    {
        // The curve crosses each pixel column as one straight piece: from the last point at or
        // left of the column's left side to the first one right of it.
        for (int column = x - 1; column <= x + 1; ++column)
        {
            const auto u = (float) column / (float) c.scale;
            auto i = 0;

            while (i + 1 < kNumPoints - 1
                   && (float) CurveStrips::pointX (inner.getX(), inner.getWidth(), i + 1, kNumPoints) <= u)
                ++i;

            const auto xa =
                (float) (c.scale * CurveStrips::pointX (inner.getX(), inner.getWidth(), i, kNumPoints));
            const auto xb =
                (float) (c.scale * CurveStrips::pointX (inner.getX(), inner.getWidth(), i + 1, kNumPoints));
            const auto ya = (float) c.scale * curve[(size_t) i];
            const auto yb = (float) c.scale * curve[(size_t) i + 1];
            const auto yAt = [&] (float px) { return xb > xa ? ya + (yb - ya) * (px - xa) / (xb - xa) : ya; };
            const auto a = yAt ((float) column);
            const auto b = yAt ((float) column + 1.0f);

            if ((float) y >= std::floor (std::min (a, b)) - 1.0f
                && (float) y < std::ceil (std::max (a, b)) + 1.0f)
                return true;
        }
    }

    return false;
}

class CanvasCurves : public ::testing::TestWithParam<DrawingCase>
{
};

// The quick way writes the pixels itself, column by column; the plain way fills the box, each area
// and each guide through juce::Graphics. Away from the curves' edges they must agree to the bit; on
// the edges, where the quick way takes each pixel's exact share under a curve and JUCE an
// approximation of it, within 8 steps of 255. Neither may touch a pixel outside the box.
TEST_P (CanvasCurves, QuickWayPaintsWhatThePlainWayPaints)
{
    const auto c = GetParam();
    Canvas::Curves quickAreas, plainAreas;

    const auto quick = draw (quickAreas, c, true);
    const auto plain = draw (plainAreas, c, false);
    const auto away = compare (quick, plain, [&] (int x, int y) { return ! onAnEdge (c, x, y); });
    const auto edges = compare (quick, plain, [&] (int x, int y) { return onAnEdge (c, x, y); });

    EXPECT_EQ (away.pixels, 0) << "away from the edges, the first at (" << away.first.x << ", "
                               << away.first.y << "), the largest step " << away.largestStep << " of 255";
    EXPECT_LE (edges.largestStep, 8) << edges.pixels << " edge pixels differ, the first at (" << edges.first.x
                                     << ", " << edges.first.y << ")";
    std::cout << "[          ] " << c.name << ": " << edges.pixels << " edge pixels differ, by at most "
              << edges.largestStep << " of 255\n";

    // Kept buffers: a second paint in the same state paints the same.
    EXPECT_EQ (compare (draw (quickAreas, c, true), quick).pixels, 0);

    const auto outside =
        juce::Rectangle<int> (kLeft * c.scale, kTop * c.scale, c.width * c.scale, c.height * c.scale);
    auto touchedOutside = 0;

    for (int y = 0; y < quick.getHeight(); ++y)
        for (int x = 0; x < quick.getWidth(); ++x)
            if (! outside.contains (x, y))
                touchedOutside += quick.getPixelAt (x, y) != kBackground ? 1 : 0;

    EXPECT_EQ (touchedOutside, 0);
}

// The pixels are worked out one, four or eight at a time (eight where the CPU has AVX2): the same
// arithmetic in every lane, so the same pixels every way.
TEST_P (CanvasCurves, OneFourOrEightPixelsAtATimeAreTheSame)
{
    struct LanesKept
    {
        int lanes = PixelKernels::chosen().lanes;
        ~LanesKept() { PixelKernels::useLanesOf (lanes); }
    } kept;

    const auto c = GetParam();
    Canvas::Curves areas;
    ASSERT_TRUE (PixelKernels::useLanesOf (1));
    const auto one = draw (areas, c, true);

    for (const auto lanes : { 4, 8 })
    {
        if (! PixelKernels::useLanesOf (lanes))
            continue; // a CPU without SSE2 or AVX2

        const auto d = compare (draw (areas, c, true), one);
        EXPECT_EQ (d.pixels, 0) << lanes << " lanes, the first at (" << d.first.x << ", " << d.first.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P (
    States,
    CanvasCurves,
    ::testing::Values (
        DrawingCase{ "Empty", 318, 200, Shape::empty, true, 1, juce::Image::ARGB },
        DrawingCase{ "Full", 318, 200, Shape::full, true, 1, juce::Image::ARGB },
        DrawingCase{ "Spectrum", 698, 300, Shape::spectrum, true, 1, juce::Image::ARGB },
        DrawingCase{ "SpectrumNarrowerThanItsPoints", 101, 57, Shape::spectrum, true, 1, juce::Image::ARGB },
        DrawingCase{ "HoldAboveReading", 333, 181, Shape::holdAbove, true, 1, juce::Image::ARGB },
        DrawingCase{ "Histogram", 541, 263, Shape::spectrum, false, 1, juce::Image::ARGB },
        DrawingCase{ "Spikes", 457, 211, Shape::spikes, true, 1, juce::Image::ARGB },
        DrawingCase{ "HalfPixels", 400, 120, Shape::halfPixels, true, 1, juce::Image::ARGB },
        DrawingCase{ "OnePixelHigh", 250, 1, Shape::spectrum, true, 1, juce::Image::ARGB },
        DrawingCase{ "OnePixelWide", 1, 90, Shape::spectrum, true, 1, juce::Image::ARGB },
        DrawingCase{ "DoubleScale", 211, 133, Shape::spectrum, true, 2, juce::Image::ARGB },
        DrawingCase{ "WithoutAlpha", 301, 177, Shape::spikes, true, 1, juce::Image::RGB }),
    drawingCaseName);

// A clip with a hole: the hole keeps what was there, and everywhere else shows what an unclipped
// paint shows.
TEST (CanvasCurves, KeepsToTheClip)
{
    const DrawingCase c{ "Clipped", 300, 160, Shape::spikes, true, 1, juce::Image::ARGB };
    const juce::Rectangle<int> hole (kLeft + 40, kTop + 30, 77, 61);
    Canvas::Curves areas;

    const auto whole = draw (areas, c, true);
    const auto clipped = draw (areas, c, true, hole);

    auto wrong = 0;

    for (int y = 0; y < whole.getHeight(); ++y)
        for (int x = 0; x < whole.getWidth(); ++x)
            wrong +=
                clipped.getPixelAt (x, y) != (hole.contains (x, y) ? kBackground : whole.getPixelAt (x, y))
                    ? 1
                    : 0;

    EXPECT_EQ (wrong, 0);
}

// Where pixels of the drawing do not land on whole pixels of the picture, or the clip is not a
// list of rectangles, the rasteriser declines and the areas are painted through juce::Graphics.
TEST (CurveRows, DeclinesWhatItCannotWriteExactly)
{
    juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    juce::Path triangle;
    triangle.addTriangle (2.0f, 30.0f, 30.0f, 2.0f, 30.0f, 30.0f);
    const std::array<float, 2> heights{ 10.0f, 20.0f };
    const auto red = juce::Colours::red;
    CurveRows rows;

    const auto paints = [&] (const std::function<void (juce::Graphics&)>& setUp)
    {
        juce::Graphics g (image);
        setUp (g);
        return rows.paint (g, { { 0, 0, 32, 32 }, juce::Colours::black, heights, red, {}, heights, red });
    };

    EXPECT_TRUE (paints ([] (juce::Graphics&) {}));
    EXPECT_TRUE (paints ([] (juce::Graphics& g) { g.setOrigin ({ 3, 5 }); }));
    EXPECT_TRUE (paints ([] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (2.0f)); }));
    EXPECT_FALSE (paints ([] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); }));
    EXPECT_FALSE (paints ([] (juce::Graphics& g)
                          { g.addTransform (juce::AffineTransform::translation (0.5f, 0.0f)); }));
    EXPECT_FALSE (paints ([&] (juce::Graphics& g) { g.reduceClipRegion (triangle); }));
}
} // namespace
