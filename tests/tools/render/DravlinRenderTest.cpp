// dravlin-render run as a user runs it, as a child process, on files written here. Pictures are
// checked at a few pixels whose places come from the panel's own layout; text is left out,
// since fonts differ from machine to machine.

#include "panel/Dravlin.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace
{
constexpr juce::uint32 kBackground = 0xff606060;  // the editor's fill
constexpr juce::uint32 kBox = 0xff000000;         // meter and view boxes
constexpr juce::uint32 kCurrentArea = 0xff609000; // the spectrum's and the histogram's olive
const juce::Array<juce::uint32> kBarColours{ 0xff709800, 0xff587000, 0xff183000 };

constexpr double kRate = 48000.0;

juce::uint32 pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

/** A folder of its own for each test, removed with everything in it. */
struct ScratchFolder
{
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("dravlin-render-test", ""))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const char* name) const { return folder.getChildFile (name); }

    /** Every file in the folder, hidden ones too. */
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            result.add (f.getFileName());
        result.sort (false);
        return result;
    }

    juce::File folder;
};

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

Run runRender (const juce::StringArray& arguments)
{
    juce::StringArray command{ DRAVLIN_RENDER_PATH };
    command.addArray (arguments);

    juce::ChildProcess child;
    Run run;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    run.exitCode = (int) child.getExitCode();
    return run;
}

juce::Image loadPng (const juce::File& file) { return juce::ImageFileFormat::loadFrom (file); }

/** A sine of the given amplitude on every channel, written in the format the name's extension asks. */
void writeSine (const juce::File& file, int numChannels, double seconds, float amplitude, double hz = 1000.0)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr);

    const auto numSamples = (int) (seconds * kRate);
    juce::AudioBuffer<float> buffer (numChannels, juce::jmax (numSamples, 1));

    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c,
                              i,
                              amplitude
                                  * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / kRate));

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    const auto bits = format->getPossibleBitDepths().contains (24) ? 24 : 16;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), kRate, (unsigned int) numChannels, bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release(); // the writer owns it now

    if (numSamples > 0)
    {
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, numSamples));
    }
}

/** The panel laid out as the editor lays it out at this size, prepared for the rate and mode. */
struct Layout
{
    Layout (int mode, int width = 700, int height = 450)
    {
        panel.displayMode = mode;
        panel.prepare ((float) kRate);
        panel.layoutPanel ({ 0, 0, width, height });
    }

    /** The view's inner area, inside its one-pixel box. */
    juce::Rectangle<int> inner (const juce::Component& view) const { return view.getBounds().reduced (1); }

    /** Where the spectrum draws a frequency: the x of the display bin nearest to it. */
    int spectrumX (double hz) const
    {
        const auto& spans = panel.spectrumView.getBinSpans();
        auto best = 0;

        for (int i = 0; i < SpectrumView::kNumBins; ++i)
            if (std::abs (std::log (spans[(size_t) i].frequencyHz / hz))
                < std::abs (std::log (spans[(size_t) best].frequencyHz / hz)))
                best = i;

        const auto area = inner (panel.spectrumView);
        return area.getX() + (best * area.getWidth()) / (SpectrumView::kNumBins - 1);
    }

    /** Where the histogram draws an amplitude: its bins sit on a cube-root axis. */
    int histogramX (double amplitude) const
    {
        const auto area = inner (panel.amplitudeHistogram);
        const auto bin = std::round (std::cbrt (amplitude) * AmplitudeHistogram::kBinsPerUnit);
        return area.getX() + (int) bin * area.getWidth() / (int) (AmplitudeHistogram::kNumBins - 1);
    }

    Dravlin panel;
};

/** The topmost olive pixel of a column in an area, or the area's bottom when there is none. */
int oliveTop (const juce::Image& image, juce::Rectangle<int> area, int x)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        if (pixel (image, x, y) == kCurrentArea)
            return y;

    return area.getBottom();
}

/** The topmost olive pixel within a few columns of x: a tone's peak is only a pixel or two wide. */
int oliveTopNear (const juce::Image& image, juce::Rectangle<int> area, int x)
{
    auto top = area.getBottom();
    for (int dx = -3; dx <= 3; ++dx)
        top = juce::jmin (top, oliveTop (image, area, x + dx));
    return top;
}

/** The column whose olive reaches highest, leftmost on a tie. */
int highestOliveColumn (const juce::Image& image, juce::Rectangle<int> area)
{
    auto best = area.getX();

    for (int x = area.getX(); x < area.getRight(); ++x)
        if (oliveTop (image, area, x) < oliveTop (image, area, best))
            best = x;

    return best;
}

//==============================================================================================
TEST (RenderDemo, ShowsThePluginWindowAtTheDefaultSize)
{
    ScratchFolder scratch;
    const auto out = scratch / "demo.png";
    const auto run = runRender ({ "-o", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (out.getFullPathName())) << "prints where the picture went";

    const auto image = loadPng (out);
    ASSERT_TRUE (image.isValid());
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 700, 450));

    const Layout layout (Dravlin::spectrum);
    const auto& p = layout.panel;

    // The grey between the main meter and the right-hand column.
    EXPECT_EQ (pixel (image, p.mainMeter.getRight() + 2, p.mainMeter.getY() + 100), kBackground);

    for (const VuMeter* meter : { &p.mainMeter, &p.harshMeter, &p.subMeter })
    {
        SCOPED_TRACE (meter == &p.mainMeter ? "main" : meter == &p.harshMeter ? "harsh" : "sub");
        const auto box = meter->getBounds();
        EXPECT_EQ (pixel (image, box.getX() + 2, box.getY() + 1), kBox) << "the box's top stays dark";

        // The left bar, followed up from the bottom while it is in one of the bar colours.
        const auto x = box.getX() + 2;
        const auto bottom = box.getBottom() - 2;
        EXPECT_EQ (pixel (image, x, bottom), kBarColours[0]);

        auto top = bottom;
        while (top > box.getY() && kBarColours.contains (pixel (image, x, top - 1)))
            --top;

        const auto lit = (double) (bottom - top) / box.getHeight();
        EXPECT_GT (lit, 0.2);
        EXPECT_LT (lit, 0.95);
    }

    // The demo's tone stands out of its noise at 1 kHz, and the noise fills the spectrum's floor.
    const auto area = layout.inner (p.spectrumView);
    EXPECT_NEAR (highestOliveColumn (image, area), layout.spectrumX (1000.0), 4);
    EXPECT_LT (oliveTopNear (image, area, layout.spectrumX (1000.0)), area.getY() + area.getHeight() / 4);
    EXPECT_EQ (pixel (image, layout.spectrumX (5000.0), area.getBottom() - 40), kCurrentArea);
}

TEST (RenderSine, LightsTheSpectrumAtItsFrequencyAndTheHistogramAtItsAmplitude)
{
    constexpr float kAmplitude = 0.5f;
    ScratchFolder scratch;
    writeSine (scratch / "sine.wav", 1, 3.0, kAmplitude);

    const auto run = runRender ({ (scratch / "sine.wav").getFullPathName(),
                                  "-o",
                                  (scratch / "sine.png").getFullPathName(),
                                  "--mode",
                                  "all" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (
        scratch.names(),
        juce::StringArray (
            { "sine-amplitude.png", "sine-high.png", "sine-low.png", "sine-spectrum.png", "sine.wav" }));

    {
        const auto image = loadPng (scratch / "sine-spectrum.png");
        ASSERT_TRUE (image.isValid());
        const Layout layout (Dravlin::spectrum);
        const auto area = layout.inner (layout.panel.spectrumView);
        const auto x1k = layout.spectrumX (1000.0);

        EXPECT_NEAR (highestOliveColumn (image, area), x1k, 4);
        EXPECT_LT (oliveTopNear (image, area, x1k), area.getCentreY());

        // Nothing a decade away on either side.
        for (auto hz : { 100.0, 10000.0 })
            EXPECT_GT (oliveTop (image, area, layout.spectrumX (hz)),
                       area.getBottom() - area.getHeight() / 10)
                << hz;
    }

    {
        const auto image = loadPng (scratch / "sine-amplitude.png");
        ASSERT_TRUE (image.isValid());
        const Layout layout (Dravlin::amplitude);
        const auto area = layout.inner (layout.panel.amplitudeHistogram);

        // A sine spends most time near its peaks and never goes beyond them: the olive ends there.
        // (A 1 kHz sine at 48 kHz takes only a few dozen levels, so the histogram is a row of spikes.)
        const auto y = area.getBottom() - area.getHeight() / 10;
        auto rightmost = area.getX();
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixel (image, x, y) == kCurrentArea)
                rightmost = x;

        EXPECT_NEAR (rightmost, layout.histogramX (kAmplitude), 4);
        EXPECT_LT (oliveTopNear (image, area, layout.histogramX (kAmplitude)), y - area.getHeight() / 10);
    }
}

//==============================================================================================
struct InputCase
{
    const char* name;
    const char* file;
    int numChannels;
    const char* expectedNote; // on stderr, or "" for none
};

void PrintTo (const InputCase& c, std::ostream* os) { *os << c.name; }

class RenderInput : public ::testing::TestWithParam<InputCase>
{
};

TEST_P (RenderInput, ReadsTheFileAndWritesThePicture)
{
    const auto c = GetParam();
    ScratchFolder scratch;
    writeSine (scratch / c.file, c.numChannels, 0.5, 0.25f);

    const auto out = scratch / "out.png";
    const auto run = runRender ({ (scratch / c.file).getFullPathName(), "-o", out.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (c.expectedNote)) << run.output;
    EXPECT_TRUE (loadPng (out).isValid());
}

INSTANTIATE_TEST_SUITE_P (
    Formats,
    RenderInput,
    ::testing::Values (InputCase{ "wavMono", "in.wav", 1, "" },
                       InputCase{ "aiffStereo", "in.aiff", 2, "" },
                       InputCase{ "flacStereo", "in.flac", 2, "" },
                       InputCase{ "oggStereo", "in.ogg", 2, "" },
                       InputCase{ "wavFourChannels", "in.wav", 4, "analysing the first two" }));

//==============================================================================================
struct SizeCase
{
    const char* name;
    const char* size;
    int expectedWidth, expectedHeight;
};

void PrintTo (const SizeCase& c, std::ostream* os) { *os << c.name; }

class RenderSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P (RenderSize, TakesTheSizeWithinTheEditorsLimits)
{
    const auto c = GetParam();
    ScratchFolder scratch;
    const auto out = scratch / "demo.png";
    const auto run = runRender ({ "-o", out.getFullPathName(), "--size", c.size });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = loadPng (out);
    EXPECT_EQ (image.getWidth(), c.expectedWidth);
    EXPECT_EQ (image.getHeight(), c.expectedHeight);

    // The background shows at the bottom right, right of the buttons, at every size.
    EXPECT_EQ (pixel (image, c.expectedWidth - 30, c.expectedHeight - 3), kBackground);
}

INSTANTIATE_TEST_SUITE_P (Sizes,
                          RenderSize,
                          ::testing::Values (SizeCase{ "asked", "400x300", 400, 300 },
                                             SizeCase{ "belowTheSmallest", "100x100", 300, 200 },
                                             SizeCase{ "tallerThanWide", "300X900", 300, 900 }));

//==============================================================================================
struct BadCase
{
    const char* name;
    juce::StringArray arguments; // "@" stands for the scratch folder
    const char* expectedMessage;
};

void PrintTo (const BadCase& c, std::ostream* os) { *os << c.name; }

class RenderBadInput : public ::testing::TestWithParam<BadCase>
{
};

TEST_P (RenderBadInput, SaysWhatIsWrongExitsNonZeroAndLeavesNoFile)
{
    const auto c = GetParam();
    ScratchFolder scratch;
    (scratch / "text.wav").replaceWithText ("not audio at all\n");
    writeSine (scratch / "empty.wav", 2, 0.0, 0.0f);
    (scratch / "folder").createDirectory();
    (scratch / "folder.png").createDirectory();
    const auto before = scratch.names();

    juce::StringArray arguments;
    for (const auto& a : c.arguments)
        arguments.add (a.replace ("@", scratch.folder.getFullPathName()));

    const auto run = runRender (arguments);
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains (c.expectedMessage)) << run.output;
    EXPECT_EQ (scratch.names(), before) << "no picture, and no temporary file, is left behind";
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    RenderBadInput,
    ::testing::Values (
        BadCase{ "missingFile", { "@/nothing.wav", "-o", "@/out.png" }, "no such file" },
        BadCase{ "folderAsInput", { "@/folder", "-o", "@/out.png" }, "is a folder" },
        BadCase{ "notAudio", { "@/text.wav", "-o", "@/out.png" }, "not an audio file" },
        BadCase{ "emptyFile", { "@/empty.wav", "-o", "@/out.png" }, "contains no audio" },
        BadCase{ "zeroSize", { "-o", "@/out.png", "--size", "0x450" }, "--size needs" },
        BadCase{ "sizeNotNumbers", { "-o", "@/out.png", "--size", "wide" }, "--size needs" },
        BadCase{ "unknownMode", { "-o", "@/out.png", "--mode", "loud" }, "unknown mode" },
        BadCase{ "outputInMissingFolder", { "-o", "@/no/such/folder/out.png" }, "cannot write" },
        BadCase{ "outputIsAFolder", { "-o", "@/folder.png" }, "it is a folder" },
        BadCase{ "outputNotPng", { "-o", "@/out.jpg", "--mode", "low" }, "must be a .png" },
        BadCase{ "noOutput", { "--mode", "low" }, "no output given" },
        BadCase{ "unknownOption", { "-o", "@/out.png", "--colour" }, "unknown option" },
        BadCase{ "twoInputs", { "@/empty.wav", "@/text.wav", "-o", "@/out.png" }, "only one input" }));
} // namespace
