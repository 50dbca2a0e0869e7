#include "editor/QuorlixDravlinAudioProcessorEditor.h"
#include "processor/QuorlixDravlinAudioProcessor.h"
#include "support/CaseName.h"
#include "support/PlainDrawing.h"
#include "support/TestHost.h"
#include "views/BottomScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace juce::detail
{
// One step of JUCE's message loop on Linux, what runDispatchLoopUntil() is made of. This build has
// modal loops off, which takes runDispatchLoopUntil() away, so the tests step the loop themselves.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
/** The fields of Xlib's XErrorEvent. Its header cannot be included here: its macros clash with C++ code. */
struct XErrorEventFields
{
    int type;
    void* display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char errorCode, requestCode, minorCode;
};

using XErrorHandler = int (*) (void*, XErrorEventFields*);
XErrorHandler previousXErrorHandler = nullptr;

int ignoreBadAtom (void* display, XErrorEventFields* event)
{
    constexpr unsigned char kBadAtom = 5;

    if (event->errorCode == kBadAtom)
        return 0;

    return previousXErrorHandler != nullptr ? previousXErrorHandler (display, event) : 0;
}

/**
    What a host does for its plug-in windows: an X error handler that does not end the process.

    JUCE 7.0.5 reads and writes some window-manager properties of its windows (WM_PROTOCOLS,
    WM_STATE) under atoms that it only looks up, never creates. A window manager creates them; a
    bare Xvfb has none, so the request names atom 0 and fails with BadAtom, which Xlib's default
    handler answers by ending the process. JUCE installs its own handler only in stand-alone
    applications, and hosts install theirs; so does this test program, for BadAtom alone.
*/
class TolerateMissingWindowManager : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The same library JUCE loads, opened the way JUCE opens it, so the handler is the one Xlib
        // calls for JUCE's requests.
        if (! x11.open ("libX11.so.6"))
            return;

        using SetErrorHandler = XErrorHandler (*) (XErrorHandler);

        if (const auto setErrorHandler =
                reinterpret_cast<SetErrorHandler> (x11.getFunction ("XSetErrorHandler")))
            previousXErrorHandler = setErrorHandler (ignoreBadAtom);
    }

private:
    juce::DynamicLibrary x11;
};

[[maybe_unused]] auto* const tolerateMissingWindowManager =
    ::testing::AddGlobalTestEnvironment (new TolerateMissingWindowManager);

using Editor = QuorlixDravlinAudioProcessorEditor;

Editor& openEditor (TestHost& host)
{
    host.openEditor();
    auto* editor = dynamic_cast<Editor*> (host.editor());
    EXPECT_NE (editor, nullptr);
    return *editor;
}

/** Puts the editor in a window of its own on the (virtual) display, as a host's wrapper does. */
void showInWindow (Editor& editor)
{
    editor.addToDesktop (0);
    editor.setVisible (true);
}

/**
    Runs the message loop until the condition holds. The bound on rounds only turns a refresh that
    never comes into a failure instead of a hang; at 2 ms a round it is more than ten seconds.
*/
template <typename Condition>
bool runMessageLoopUntil (Condition condition)
{
    for (int round = 0; round < 5000; ++round)
    {
        if (condition())
            return true;

        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return condition();
}

std::atomic<float>& mainPeakSinceUpdate (QuorlixDravlinAudioProcessor& p)
{
    return p.meterPanel.mainMeter.peakSinceUpdate[0];
}

int countDifferentPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int different = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return different;
}

juce::Image snapshot (Editor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

// ---------------------------------------------------------------------------------------------
TEST (EditorWindow, OpensAt700x450AdoptsThePanelAndGivesItBackOnClose)
{
    TestHost host;
    auto& panel = host.processor.meterPanel;
    EXPECT_FALSE (host.processor.editorOpen.load());
    EXPECT_EQ (panel.getParentComponent(), nullptr);

    auto& editor = openEditor (host);
    showInWindow (editor);
    ASSERT_NE (editor.getPeer(), nullptr);

    EXPECT_EQ (editor.getWidth(), 700);
    EXPECT_EQ (editor.getHeight(), 450);
    EXPECT_TRUE (host.processor.editorOpen.load());
    EXPECT_EQ (panel.getParentComponent(), &editor);
    EXPECT_TRUE (panel.isShowing());
    EXPECT_EQ (panel.getBounds(), editor.getLocalBounds());

    // The corner resizer sits at the bottom right, over the panel.
    EXPECT_TRUE (editor.isResizable());
    ASSERT_NE (editor.resizableCorner, nullptr);
    EXPECT_TRUE (editor.resizableCorner->isVisible());
    EXPECT_EQ (editor.resizableCorner->getBounds().getBottomRight(), juce::Point<int> (700, 450));

    host.closeEditor();
    EXPECT_FALSE (host.processor.editorOpen.load());
    EXPECT_EQ (panel.getParentComponent(), nullptr);
    // The panel lives on: it must not be left drawing through the editor's destroyed look and feel.
    EXPECT_EQ (&panel.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

// ---------------------------------------------------------------------------------------------
struct SizeCase
{
    const char* name;
    int requestedWidth, requestedHeight;
    int expectedWidth, expectedHeight;
};

void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.name; }

class EditorResizeLimits : public ::testing::TestWithParam<SizeCase>
{
};

// A host or the corner resizer resizes through the editor's constrainer.
TEST_P (EditorResizeLimits, KeepsTo300x200Through8192x8192InAnyProportionAndLaysThePanelOut)
{
    const auto c = GetParam();
    TestHost host;
    auto& editor = openEditor (host);
    showInWindow (editor);

    editor.setBoundsConstrained ({ editor.getX(), editor.getY(), c.requestedWidth, c.requestedHeight });

    EXPECT_EQ (editor.getWidth(), c.expectedWidth);
    EXPECT_EQ (editor.getHeight(), c.expectedHeight);
    EXPECT_EQ (host.processor.meterPanel.getBounds(), editor.getLocalBounds());
}

INSTANTIATE_TEST_SUITE_P (Sizes,
                          EditorResizeLimits,
                          ::testing::Values (SizeCase{ "tiny", 10, 10, 300, 200 },
                                             SizeCase{ "smallest", 300, 200, 300, 200 },
                                             SizeCase{ "oneNarrowerThanSmallest", 299, 450, 300, 450 },
                                             SizeCase{ "oneLowerThanSmallest", 700, 199, 700, 200 },
                                             SizeCase{ "fullHd", 1920, 1080, 1920, 1080 },
                                             SizeCase{ "tallAndNarrow", 300, 8192, 300, 8192 },
                                             SizeCase{ "wideAndLow", 8192, 200, 8192, 200 },
                                             SizeCase{ "largest", 8192, 8192, 8192, 8192 },
                                             SizeCase{ "beyondLargest", 8193, 20000, 8192, 8192 }),
                          CaseName{});

// ---------------------------------------------------------------------------------------------
struct ClockCase
{
    const char* name;
    juce::int64 periodNanos; // between two vertical blanks
    const char* refreshes;   // one character per blank: '1' refreshed, '0' skipped
};

void PrintTo (const ClockCase& c, std::ostream* os) { *os << c.name; }

class EditorRefreshClock : public ::testing::TestWithParam<ClockCase>
{
};

// The refresh runs at most once per 13 ms, measured from the last refresh that ran. A refresh
// shows itself by the meters taking the peak gathered since the previous one.
TEST_P (EditorRefreshClock, RefreshesAtMostOncePer13Milliseconds)
{
    const auto c = GetParam();
    TestHost host;
    auto& editor = openEditor (host);
    auto& peak = mainPeakSinceUpdate (host.processor);

    const juce::int64 start = 1000000000;
    const auto blanks = (int) std::string (c.refreshes).size();
    std::string returned, taken;

    for (int i = 0; i < blanks; ++i)
    {
        peak.store (0.5f);
        returned += editor.refreshDisplays (start + i * c.periodNanos) ? '1' : '0';
        taken += juce::exactlyEqual (peak.load(), 0.0f) ? '1' : '0';
    }

    EXPECT_EQ (returned, c.refreshes);
    EXPECT_EQ (taken, c.refreshes);
}

INSTANTIATE_TEST_SUITE_P (
    Displays,
    EditorRefreshClock,
    ::testing::Values (ClockCase{ "sixtyHz", 16666667, "11111111" },
                       ClockCase{ "seventyFiveHz", 13333333, "11111111" },
                       ClockCase{ "exactly13Milliseconds", 13000000, "11111111" },
                       ClockCase{ "oneNanosecondUnder13Milliseconds", 12999999, "10101010" },
                       ClockCase{ "oneHundredTwentyHz", 8333333, "10101010" },
                       ClockCase{ "oneHundredFortyFourHz", 6944444, "10101010" },
                       ClockCase{ "twoHundredFortyHz", 4166667, "100010001" }),
    CaseName{});

// ---------------------------------------------------------------------------------------------
// On the display the refresh is driven by the window's vertical blank, from the message loop.
TEST (EditorWindow, RefreshesArriveWhileTheMessageLoopRuns)
{
    TestHost host;
    auto& editor = openEditor (host);
    showInWindow (editor);
    auto& peak = mainPeakSinceUpdate (host.processor);

    for (int round = 0; round < 3; ++round)
    {
        host.run (512, 0.5f, 0.5f);
        ASSERT_EQ (peak.load(), 0.5f) << "round " << round;

        ASSERT_TRUE (runMessageLoopUntil ([&] { return juce::exactlyEqual (peak.load(), 0.0f); }))
            << "round " << round;
        EXPECT_GT (host.processor.meterPanel.mainMeter.fallingPeak[0], 0.0f);
    }
}

// The measurements live in the processor: a new editor shows them exactly as the old one did.
TEST (EditorWindow, AReopenedEditorShowsTheSamePanelState)
{
    TestHost host;
    auto& panel = host.processor.meterPanel;
    juce::int64 now = 1000000000;

    {
        auto& editor = openEditor (host);
        panel.buttonClicked (&panel.modeButtons[Dravlin::amplitude]);

        for (int i = 0; i < 5; ++i)
        {
            host.run (2400, 0.5f, -0.25f);
            host.run (2400, 0.1f, 0.9f);
            editor.refreshDisplays (now += 20000000);
        }
    }

    const auto before = snapshot (dynamic_cast<Editor&> (*host.editor()));
    host.closeEditor();
    ASSERT_EQ (panel.getParentComponent(), nullptr);

    auto& reopened = openEditor (host);
    EXPECT_EQ (panel.getParentComponent(), &reopened);
    EXPECT_EQ (panel.displayMode.load(), (int) Dravlin::amplitude);
    EXPECT_EQ (countDifferentPixels (snapshot (reopened), before), 0);

    // The state shown is the measurements, not just the frame: a fresh processor in the same
    // mode looks different.
    TestHost fresh;
    auto& freshPanel = fresh.processor.meterPanel;
    auto& freshEditor = openEditor (fresh);
    freshPanel.buttonClicked (&freshPanel.modeButtons[Dravlin::amplitude]);
    EXPECT_GT (countDifferentPixels (snapshot (freshEditor), before), 0);
}
} // namespace

// ---------------------------------------------------------------------------------------------
namespace
{
struct DrawingCase
{
    int width, height, mode;
};

std::string drawingCaseName (const ::testing::TestParamInfo<DrawingCase>& info)
{
    static const char* const modes[] = { "Spectrum", "Low", "High", "Amplitude" };
    return std::to_string (info.param.width) + "x" + std::to_string (info.param.height)
           + modes[info.param.mode];
}

/** Noise with a few tones over it, at a level that moves every meter and the large view. */
void playMusicLikeSignal (TestHost& host, int numSamples, juce::Random& random, int& phase)
{
    juce::AudioBuffer<float> block (2, host.blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples; done += host.blockSize, phase += host.blockSize)
    {
        for (int i = 0; i < host.blockSize; ++i)
        {
            const auto t = (double) (phase + i) / host.sampleRate;
            const auto tones = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                               + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 2500.0 * t);
            block.setSample (0, i, (float) tones + 0.2f * (random.nextFloat() - 0.5f));
            block.setSample (1, i, (float) tones * 0.5f + 0.3f * (random.nextFloat() - 0.5f));
        }

        host.processor.processBlock (block, midi);
        host.playHead.timeSeconds += host.blockSize / host.sampleRate;
    }
}

juce::Image paintWhole (Editor& editor)
{
    juce::Image image (juce::Image::ARGB,
                       editor.getWidth(),
                       editor.getHeight(),
                       true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    return image;
}

class EditorDrawing : public ::testing::TestWithParam<DrawingCase>
{
};

// The quick drawing (layers from caches, the large view's box written by the rasteriser, no
// background under the boxes) against everything painted afresh, in the same state. Outside the
// large view's box everything but the text layers must match to the bit. Inside it, the
// rasteriser takes each edge pixel's exact share under a curve where JUCE approximates it: a
// channel may differ by up to 8 steps there (which pixels those are is checked where the
// rasteriser is). Labels and ticks composited from a cache match wherever the strokes of one
// layer do not cross: where a tick runs through the antialiased edge of a neighbouring label,
// the cache has blended the two once and the plain drawing twice, and the rounding may differ by
// a step or two, on top of the edge's steps where a layer lies over the box.
TEST_P (EditorDrawing, QuickDrawingShowsWhatPlainDrawingShows)
{
    const auto param = GetParam();
    TestHost host;
    auto& panel = host.processor.meterPanel;
    host.playHead.playing = true;
    auto& editor = openEditor (host);
    editor.setSize (param.width, param.height);
    panel.buttonClicked (&panel.modeButtons[(size_t) param.mode]);

    juce::Random random (17);
    int phase = 0;
    juce::int64 now = 1000000000;

    // Long enough for the spectrum to hand blocks over at every rate and mode, and for the holds
    // to stand above the current readings.
    for (int i = 0; i < 40; ++i)
    {
        playMusicLikeSignal (host, 4096, random, phase);
        editor.refreshDisplays (now += 20000000);
    }

    const auto quickFirst = paintWhole (editor); // fills the caches
    const auto quick = paintWhole (editor);      // draws from them
    const auto plain = [&]
    {
        const ScopedPlainDrawing plainly;
        return paintWhole (editor);
    }();

    EXPECT_EQ (countDifferentPixels (quickFirst, quick), 0);

    // Where the cached text layers lie: the large view's scale and the meters' labels.
    juce::RectangleList<int> layers (BottomScale::area (panel.spectrumView.getBounds(), 41.0f / 4.0f));

    for (const auto* meter : { &panel.mainMeter, &panel.harshMeter, &panel.subMeter })
        layers.add (meter->getBounds().expanded (2, 8));

    const auto boxInside = (param.mode == Dravlin::amplitude ? panel.amplitudeHistogram.getBounds()
                                                             : panel.spectrumView.getBounds())
                               .reduced (1);

    const juce::Image::BitmapData q (quick, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData p (plain, juce::Image::BitmapData::readOnly);
    int differentOutsideBox = 0;
    int differentInBox = 0;
    int largestStepOutsideLayers = 0;
    int largestStepInLayers = 0;
    int largestStepInLayersOverBox = 0;

    for (int y = 0; y < q.height; ++y)
    {
        for (int x = 0; x < q.width; ++x)
        {
            int step = 0;

            for (int c = 0; c < 4; ++c)
                step = std::max (
                    step,
                    std::abs ((int) q.getPixelPointer (x, y)[c] - (int) p.getPixelPointer (x, y)[c]));

            auto& largest = ! layers.containsPoint ({ x, y }) ? largestStepOutsideLayers
                            : boxInside.contains (x, y)       ? largestStepInLayersOverBox
                                                              : largestStepInLayers;
            largest = std::max (largest, step);

            if (! boxInside.contains (x, y) && ! layers.containsPoint ({ x, y }))
                differentOutsideBox += step > 0 ? 1 : 0;
            else if (boxInside.contains (x, y))
                differentInBox += step > 0 ? 1 : 0;
        }
    }

    EXPECT_EQ (differentOutsideBox, 0);
    EXPECT_LE (largestStepOutsideLayers, 8) << differentInBox << " pixels of the box differ";
    EXPECT_LE (largestStepInLayers, 2);
    EXPECT_LE (largestStepInLayersOverBox, 8 + 2);
}

INSTANTIATE_TEST_SUITE_P (SizesAndModes,
                          EditorDrawing,
                          ::testing::ValuesIn (
                              []
                              {
                                  std::vector<DrawingCase> cases;

                                  for (auto [w, h] : { std::pair{ 300, 200 },
                                                       std::pair{ 700, 450 },
                                                       std::pair{ 1013, 677 },
                                                       std::pair{ 1920, 1080 } })
                                      for (int mode = 0; mode < 4; ++mode)
                                          cases.push_back ({ w, h, mode });

                                  return cases;
                              }()),
                          drawingCaseName);
} // namespace
