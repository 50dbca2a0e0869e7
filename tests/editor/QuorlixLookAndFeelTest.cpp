/*
 * Renders buttons and captions into small in-memory images and compares single pixels, caption
 * rectangles and fonts with fixed expectations. The drawing methods are called directly on a
 * look-and-feel object, so no window or paint cycle is involved. Tables of named cases feed the
 * parameterised tests, each case carrying its input together with the expected value. The last
 * part checks which typeface is chosen from a given list of installed faces, and then that the
 * chosen fonts draw visibly on the machine running the tests.
 */
#include "editor/QuorlixLookAndFeel.h"
#include "support/CaseName.h"
#include "views/FontFallback.h"

#include <gtest/gtest.h>

namespace
{
// Fully transparent black. The images are created cleared, so a pixel that no drawing call reached
// still reads as this value.
constexpr juce::uint32 kUntouched = 0x00000000;

juce::uint32 pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

// Draws just the background of a w by h button. The image is 4 pixels larger each way, so paint
// that spills past the button's right or bottom edge lands on real pixels and can be tested.
juce::Image renderBackground (QuorlixLookAndFeel& laf, int w, int h, bool down)
{
    juce::TextButton button ("x");
    button.setSize (w, h);
    juce::Image image (juce::Image::ARGB, w + 4, h + 4, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // Red is passed as the background colour while the cases expect the class's own face and
    // shadow constants, so the argument must not show up in the result.
    laf.drawButtonBackground (g, button, juce::Colours::red, false, down);
    return image;
}

struct FaceCase
{
    const char* name;
    bool down;
    int x, y;
    juce::uint32 expected;
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name on a
// failure. Without it the raw bytes of the struct would be printed.
void PrintTo (const FaceCase& c, std::ostream* os) { *os << c.name; }

class ButtonBackground : public ::testing::TestWithParam<FaceCase>
{
};

TEST_P (ButtonBackground, ShadowAndFaceOfA100x30Button)
{
    const auto c = GetParam();
    QuorlixLookAndFeel laf;
    const auto image = renderBackground (laf, 100, 30, c.down);
    EXPECT_EQ (pixel (image, c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;
}

// The probes sit on both sides of an edge. A face 98 wide starting at x 0 ends at 97, so 97 is
// face and 98 is shadow; the shadow starts at y 2, so (99, 1) is bare. The point (100, 30) lies
// outside the button but inside the 104 by 34 image. Pressed, the face covers x 1 to 98 and y 1 to
// 28, which leaves (0, 0) bare.
INSTANTIATE_TEST_SUITE_P (
    UpAndDown,
    ButtonBackground,
    ::testing::Values (
        // Up: face (0, 0, 98, 28), shadow (2, 2, 98, 28) showing at the right and bottom edges.
        FaceCase{ "upFaceTopLeft", false, 0, 0, QuorlixLookAndFeel::kFaceColour },
        FaceCase{ "upFaceBottomRight", false, 97, 27, QuorlixLookAndFeel::kFaceColour },
        FaceCase{ "upShadowRightEdge", false, 98, 2, QuorlixLookAndFeel::kShadowColour },
        FaceCase{ "upShadowBottomRight", false, 99, 29, QuorlixLookAndFeel::kShadowColour },
        FaceCase{ "upNothingAboveShadow", false, 99, 1, kUntouched },
        FaceCase{ "upNothingLeftOfShadow", false, 1, 29, kUntouched },
        FaceCase{ "upNothingOutside", false, 100, 30, kUntouched },
        // Down: the face moves to (1, 1), the shadow stays.
        FaceCase{ "downNothingAtOrigin", true, 0, 0, kUntouched },
        FaceCase{ "downFaceTopLeft", true, 1, 1, QuorlixLookAndFeel::kFaceColour },
        FaceCase{ "downFaceBottomRight", true, 98, 28, QuorlixLookAndFeel::kFaceColour },
        FaceCase{ "downShadowBottomRight", true, 99, 29, QuorlixLookAndFeel::kShadowColour }),
    CaseName{});

TEST (QuorlixLookAndFeel, OnePixelWideButtonShowsNoShadow)
{
    QuorlixLookAndFeel laf;
    const auto image = renderBackground (laf, 1, 30, false);

    // A 1 by 30 button gives a 5 by 34 image. The scan covers everything to the right of the
    // button over the full height; column 0, the button itself, is not examined. ASSERT stops at
    // the first bad pixel instead of reporting each one.
    for (int y = 0; y < 34; ++y)
        for (int x = 1; x < 5; ++x)
            ASSERT_NE (pixel (image, x, y), QuorlixLookAndFeel::kShadowColour) << x << ", " << y;
}

// ---------------------------------------------------------------------------------------------
struct CaptionCase
{
    const char* name;
    int w, h;
    bool down;
    juce::Rectangle<int> expected;
};

void PrintTo (const CaptionCase& c, std::ostream* os) { *os << c.name; }

class CaptionBox : public ::testing::TestWithParam<CaptionCase>
{
};

TEST_P (CaptionBox, IndentsAndPressOffset)
{
    const auto c = GetParam();
    EXPECT_EQ (QuorlixLookAndFeel::captionBounds (c.w, c.h, 18.0f, false, false, c.down), c.expected);
}

// Unpressed, the 80 wide button leaves 8 pixels to the left and 80 - 8 - 66 = 6 to the right; the
// 100 wide one leaves 10 and 8. Both keep 5 above and 7 below. Pressing moves the box by 2 in each
// direction without resizing it. A button 4 wide has no room for text and yields an empty
// rectangle.
INSTANTIATE_TEST_SUITE_P (
    Buttons,
    CaptionBox,
    ::testing::Values (CaptionCase{ "modeButtonUp", 80, 20, false, { 8, 5, 66, 8 } },
                       CaptionCase{ "modeButtonDown", 80, 20, true, { 10, 7, 66, 8 } },
                       CaptionCase{ "thirtyHighUp", 100, 30, false, { 10, 5, 82, 18 } },
                       CaptionCase{ "thirtyHighDown", 100, 30, true, { 12, 7, 82, 18 } },
                       CaptionCase{ "tooNarrow", 4, 20, false, {} }),
    CaseName{});

TEST (QuorlixLookAndFeel, ButtonFontIsPlainAtTheBaseHeight)
{
    QuorlixLookAndFeel laf;
    juce::TextButton button;
    // Heights below, near and far above 18 must all give the same font, so the size does not
    // follow the button.
    for (auto height : { 10, 20, 200 })
    {
        const auto font = laf.getTextButtonFont (button, height);
        EXPECT_EQ (font.getHeight(), 18.0f);
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    }
}

/** Counts the pixels of exactly the given colour: antialiased glyphs at 18 px have solid cores. */
int countPixels (const juce::Image& image, juce::uint32 argb)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += pixel (image, x, y) == argb ? 1 : 0;
    return count;
}

TEST (QuorlixLookAndFeel, CaptionsLeaveInkInTheirFixedColours)
{
    QuorlixLookAndFeel laf;

    for (const bool enabled : { true, false })
    {
        juce::TextButton button ("Amplitude");
        button.setLookAndFeel (&laf);
        button.setBounds (0, 0, 120, 40);
        button.setEnabled (enabled);

        juce::Image image (juce::Image::ARGB, 120, 40, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            // An opaque black ground matters for the count below: a fully covered pixel then holds
            // exactly the text colour, while a partly covered one blends with black and does not
            // match.
            g.fillAll (juce::Colours::black);
            laf.drawButtonText (g, button, false, false);
        }

        const auto colour =
            enabled ? QuorlixLookAndFeel::kEnabledTextColour : QuorlixLookAndFeel::kDisabledTextColour;
        // Asking for more than 10 pixels proves that text was drawn in the right colour without
        // depending on the exact glyph shapes.
        EXPECT_GT (countPixels (image, colour), 10) << (enabled ? "enabled" : "disabled");
        // The button does not own its look-and-feel, so the link is cut before the button goes out
        // of scope. The look-and-feel is declared outside the loop and outlives each button.
        button.setLookAndFeel (nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
struct FallbackCase
{
    const char* name;
    const char* preferred;
    juce::StringArray installed;
    const char* expected; // empty: JUCE's default face
};

void PrintTo (const FallbackCase& c, std::ostream* os) { *os << c.name; }

class Fallback : public ::testing::TestWithParam<FallbackCase>
{
};

TEST_P (Fallback, PicksAnInstalledFace)
{
    const auto c = GetParam();
    EXPECT_EQ (FontFallback::typefaceNameFor (c.preferred, c.installed), juce::String (c.expected));
}

// The installed faces are passed in as a list, so these results do not depend on the machine. An
// installed preferred face wins even when it is listed second. A substitute is tied to the
// preferred name: Liberation Sans stands in for Arial but not for Nonesuch, and DejaVu Sans is not
// accepted for Microsoft Sans Serif.
INSTANTIATE_TEST_SUITE_P (
    Faces,
    Fallback,
    ::testing::Values (
        FallbackCase{ "installedFaceKept", "Arial", { "DejaVu Sans", "Arial" }, "Arial" },
        FallbackCase{ "metricCompatibleSubstitute",
                      "Arial",
                      { "DejaVu Sans", "Liberation Sans" },
                      "Liberation Sans" },
        FallbackCase{ "windowsSansToSubstitute", "Microsoft Sans Serif", { "Arimo" }, "Arimo" },
        FallbackCase{ "nothingSuitable", "Microsoft Sans Serif", { "DejaVu Sans" }, "" },
        FallbackCase{ "unknownFace", "Nonesuch", { "Liberation Sans" }, "" }),
    CaseName{});

/** Whether text drawn in white on a clear image left ink: a pixel at least half covered. Small
    antialiased glyphs may have no fully covered pixel at all (JUCE 8 draws 11 px Liberation Sans
    with a coverage of at most 232 of 255). */
bool leftInk (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= 128)
                return true;
    return false;
}

TEST (FontFallback, DefaultSansSerifFaceDrawsOnThisMachine)
{
    // Whatever the machine has, the fonts the product asks for must leave ink.
    const QuorlixLookAndFeel laf;

    for (const auto& font :
         { juce::Font (juce::FontOptions (11.0f)), FontFallback::font ("Arial", 11.0f, juce::Font::bold) })
    {
        juce::Image image (juce::Image::ARGB, 60, 20, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText ("-inf 0 dB", 0, 0, 60, 20, juce::Justification::centred);
        }
        EXPECT_TRUE (leftInk (image)) << font.getTypefaceName();
    }
}
} // namespace
