// dravlin-render run as a user runs it, as a child process, on files written here. Pictures are
// checked at a few pixels whose places come from the panel's own layout; text is left out,
// since fonts differ from machine to machine.

#include "panel/Dravlin.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr juce::uint32 kBackground = 0xff606060;  // the editor's fill
constexpr juce::uint32 kBox = 0xff000000;         // meter and view boxes
constexpr juce::uint32 kCurrentArea = 0xff609000; // the spectrum's and the histogram's olive
const juce::Array<juce::uint32> kBarColours{ 0xff709800, 0xff587000, 0xff183000 };

constexpr double kRate = 48000.0;

// How near to a tone's frequency the report's highest spectrum bin lies: display bins are 2.2 %
// apart around 1 kHz, and the display leans toward the higher of two neighbours.
constexpr double kTopBinTolerance = 0.04;

juce::uint32 pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }

/** A folder of its own for each test, removed with everything in it. */
struct ScratchFolder
{
    // A random name: CTest runs these cases as separate processes side by side, and a name that
    // is merely free at the moment ("dravlin-render-test_2") can be taken by two of them at once,
    // one then deleting the other's files.
    ScratchFolder()
        : folder (
            juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile (
                    "dravlin-render-test-" + juce::String::toHexString ((juce::int64) std::random_device{}()),
                    "",
                    false))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const char* name) const { return folder.getChildFile (name); }

    /** Every file in the folder and its subfolders, hidden ones too, as relative paths. */
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            result.add (f.getRelativePathFrom (folder));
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

/** The tool as built, or another copy of it: the package's tests run cases on the one unpacked from it. */
juce::String renderProgram()
{
    return juce::SystemStats::getEnvironmentVariable ("DRAVLIN_RENDER_PROGRAM", DRAVLIN_RENDER_PATH);
}

/** Runs the tool; with stdoutOnly, its stderr goes to the test's own, out of the way of a report. */
Run runRender (const juce::StringArray& arguments, bool stdoutOnly = false)
{
    juce::StringArray command{ renderProgram() };
    command.addArray (arguments);

    juce::ChildProcess child;
    Run run;
    const auto streams = juce::ChildProcess::wantStdOut | (stdoutOnly ? 0 : juce::ChildProcess::wantStdErr);

    if (! child.start (command, streams))
        return run;

    run.output = child.readAllProcessOutput();
    child.waitForProcessToFinish (-1);
    run.exitCode = (int) child.getExitCode();
    return run;
}

juce::Image loadPng (const juce::File& file) { return juce::ImageFileFormat::loadFrom (file); }

/** A stretch of 1 kHz-or-other sine, its amplitude on the first channel and on the others. */
struct Tone
{
    double seconds;
    float amplitude;
    float otherChannels;
    double hz = 1000.0;
};

/** A container and encoding for libsndfile from a fixture's extension, for those named rightly. */
int formatForExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension();

    if (extension == ".aiff")
        return SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    if (extension == ".flac")
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (extension == ".ogg")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;

    return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
}

/**
    Tones one after another, written through libsndfile in a format (SF_FORMAT_* container and
    encoding), whatever the file's name says.
*/
void writeTones (const juce::File& file, int format, int numChannels, const std::vector<Tone>& tones)
{
    SF_INFO info{};
    info.samplerate = (int) kRate;
    info.channels = numChannels;
    info.format = format;

    auto* sndfile = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (sndfile, nullptr) << sf_strerror (nullptr);

    std::vector<float> frames;
    juce::int64 n = 0;

    for (const auto& tone : tones)
    {
        for (juce::int64 end = n + (juce::int64) (tone.seconds * kRate); n < end; ++n)
        {
            const auto s =
                (float) std::sin (juce::MathConstants<double>::twoPi * tone.hz * (double) n / kRate);

            for (int c = 0; c < numChannels; ++c)
                frames.push_back ((c == 0 ? tone.amplitude : tone.otherChannels) * s);
        }
    }

    const auto numFrames = (sf_count_t) (frames.size() / (size_t) numChannels);

    if (numFrames > 0)
    {
        EXPECT_EQ (sf_writef_float (sndfile, frames.data(), numFrames), numFrames);
    }

    EXPECT_EQ (sf_close (sndfile), 0);
}

/** A 1 kHz sine of the given amplitude on every channel, in the format the name's extension asks. */
void writeSine (const juce::File& file, int numChannels, double seconds, float amplitude)
{
    writeTones (file, formatForExtension (file), numChannels, { { seconds, amplitude, amplitude } });
}

/** Stereo frames (left and right interleaved) as a 32-bit float WAV file. */
void writeStereoFloat (const juce::File& file, const std::vector<float>& frames)
{
    SF_INFO info{};
    info.samplerate = (int) kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    auto* sndfile = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (sndfile, nullptr) << sf_strerror (nullptr);

    const auto numFrames = (sf_count_t) (frames.size() / 2);
    EXPECT_EQ (sf_writef_float (sndfile, frames.data(), numFrames), numFrames);
    EXPECT_EQ (sf_close (sndfile), 0);
}

/** A report written by the tool, parsed. */
juce::var loadReport (const juce::File& file) { return juce::JSON::parse (file.loadFileAsString()); }

/** A dB value of a report, or -1000 for its null (minus infinity). */
double decibels (const juce::var& value) { return value.isVoid() ? -1000.0 : (double) value; }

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
// The report of a known signal: a 1 kHz sine at 0.5 on the left and 0.25 on the right, long
// enough for the meters' RMS (a slow average) to settle.
TEST (RenderReport, TellsTheMetersAndTheSpectraOfAKnownSine)
{
    ScratchFolder scratch;
    const auto input = scratch / "sine.wav";
    writeTones (input, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, { { 10.0, 0.5f, 0.25f } });

    // -o is optional with --report; standard output carries the report alone.
    const auto run = runRender ({ input.getFullPathName(), "--report", "-", "--mode", "all" }, true);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "sine.wav" })) << "no picture without -o";

    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isObject()) << run.output;
    EXPECT_EQ (json["input"].toString(), input.getFullPathName());
    EXPECT_EQ ((int) json["sampleRateHz"], 48000);
    EXPECT_EQ ((int) json["channels"], 2);
    EXPECT_EQ ((int) json["channelsAnalysed"], 2);
    EXPECT_DOUBLE_EQ ((double) json["durationSeconds"], 10.0);
    EXPECT_DOUBLE_EQ ((double) json["startSeconds"], 0.0);
    EXPECT_DOUBLE_EQ ((double) json["playedSeconds"], 10.0);
    EXPECT_EQ (json["pictures"].size(), 0);

    // Held peak and RMS (twice the mean square, so a sine reads its peak) of each bar.
    const auto& meters = json["meters"];
    const double expected[2] = { -6.02, -12.04 };

    for (int bar = 0; bar < 2; ++bar)
    {
        SCOPED_TRACE (bar == 0 ? "left" : "right");
        EXPECT_NEAR ((double) meters["main"]["heldPeakDb"][bar], expected[bar], 0.01);
        EXPECT_NEAR ((double) meters["main"]["rmsDb"][bar], expected[bar], 0.05);

        // 1 kHz is above the Harsh meter's 632 Hz high-pass, losing a little.
        EXPECT_LT ((double) meters["harsh"]["heldPeakDb"][bar], expected[bar]);
        EXPECT_GT ((double) meters["harsh"]["heldPeakDb"][bar], expected[bar] - 3.0);
        EXPECT_NEAR ((double) meters["harsh"]["rmsDb"][bar],
                     (double) meters["harsh"]["heldPeakDb"][bar],
                     0.1);

        // and far above the Sub meter's 1 Hz low-pass.
        EXPECT_LT (decibels (meters["sub"]["heldPeakDb"][bar]), expected[bar] - 40.0);
    }

    // The tone is the highest bin in both ranges that hold it; this one is loud enough to reach
    // the view's top, where the editor shows it at 0 dB.
    const auto& spectra = json["spectrum"];
    for (auto mode : { "spectrum", "high" })
    {
        SCOPED_TRACE (mode);
        EXPECT_NEAR ((double) spectra[mode]["frequencyHz"], 1000.0, 1000.0 * kTopBinTolerance);
        EXPECT_LE ((double) spectra[mode]["levelDb"], 0.0);
        EXPECT_GT ((double) spectra[mode]["levelDb"], -5.0);
    }

    EXPECT_TRUE (spectra.hasProperty ("low"));
    EXPECT_FALSE (spectra.hasProperty ("amplitude")) << "the histogram has no spectrum";
}

//==============================================================================================
// Several inputs into one folder: each gets its picture and report after its name; a bad one
// is reported, the others are still rendered, and the exit status says one failed.
TEST (RenderSeveral, RendersEachInputIntoTheFolderAndReportsTheBadOne)
{
    ScratchFolder scratch;
    writeTones (scratch / "loud.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, { { 1.0, 0.125f, 0.125f } });
    (scratch / "broken.wav").replaceWithText ("not audio at all\n");
    writeTones (scratch / "quiet.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1, { { 1.0, 0.0625f, 0.0625f } });
    (scratch / "out").createDirectory();

    const auto run = runRender ({ (scratch / "loud.wav").getFullPathName(),
                                  (scratch / "broken.wav").getFullPathName(),
                                  (scratch / "quiet.flac").getFullPathName(),
                                  "-o",
                                  (scratch / "out").getFullPathName(),
                                  "--report",
                                  (scratch / "out").getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ((scratch / "broken.wav").getFullPathName() + " is not an audio file"))
        << run.output;
    EXPECT_TRUE (run.output.contains ("1 of 3 inputs failed")) << run.output;
    EXPECT_EQ (scratch.names(),
               juce::StringArray ({ "broken.wav",
                                    "loud.wav",
                                    "out",
                                    "out/loud.json",
                                    "out/loud.png",
                                    "out/quiet.json",
                                    "out/quiet.png",
                                    "quiet.flac" }));

    const auto loud = loadReport (scratch / "out/loud.json");
    const auto quiet = loadReport (scratch / "out/quiet.json");
    EXPECT_TRUE (loadPng (scratch / "out/loud.png").isValid());
    EXPECT_EQ (loud["pictures"][0].toString(), (scratch / "out/loud.png").getFullPathName());
    EXPECT_NEAR ((double) loud["meters"]["main"]["heldPeakDb"][0], -18.06, 0.01);
    EXPECT_NEAR ((double) quiet["meters"]["main"]["heldPeakDb"][0], -24.08, 0.01);

    // Half the amplitude stands 6 dB lower on the spectrum's scale, at the same frequency (both
    // tones below the view's top, which would cut them).
    const auto& loudTop = loud["spectrum"]["spectrum"];
    const auto& quietTop = quiet["spectrum"]["spectrum"];
    EXPECT_DOUBLE_EQ ((double) loudTop["frequencyHz"], (double) quietTop["frequencyHz"]);
    EXPECT_NEAR ((double) loudTop["levelDb"] - (double) quietTop["levelDb"], 6.02, 0.1);
}

TEST (RenderSeveral, ListsEveryInputInAReportOnStandardOutput)
{
    ScratchFolder scratch;
    writeSine (scratch / "a.wav", 1, 0.5, 0.5f);
    (scratch / "b.wav").replaceWithText ("not audio at all\n");

    const auto run = runRender (
        { (scratch / "a.wav").getFullPathName(), (scratch / "b.wav").getFullPathName(), "--report", "-" },
        true);
    EXPECT_EQ (run.exitCode, 1);

    const auto json = juce::JSON::parse (run.output);
    ASSERT_EQ (json.size(), 2) << run.output;
    EXPECT_EQ (json[0]["input"].toString(), (scratch / "a.wav").getFullPathName());
    EXPECT_NEAR ((double) json[0]["meters"]["main"]["heldPeakDb"][0], -6.02, 0.01);
    EXPECT_EQ (json[1]["input"].toString(), (scratch / "b.wav").getFullPathName());
    EXPECT_TRUE (json[1]["error"].toString().contains ("is not an audio file")) << run.output;
}

// Rendered side by side or one after another, the inputs give the same files to the byte, and
// the tool tells what each came to in the inputs' order.
TEST (RenderSeveral, GivesTheSameFilesWhateverTheJobs)
{
    ScratchFolder scratch;
    juce::StringArray inputs;

    for (int i = 0; i < 6; ++i)
    {
        const auto name = "tone" + juce::String (i) + ".wav";
        writeTones (scratch / name.toRawUTF8(),
                    SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                    2,
                    { { 0.3 + 0.05 * i, 0.1f * (float) (i + 1), 0.05f * (float) (i + 1), 200.0 * (i + 1) } });
        inputs.add ((scratch / name.toRawUTF8()).getFullPathName());
    }

    (scratch / "bad.wav").replaceWithText ("not audio at all\n");
    inputs.insert (2, (scratch / "bad.wav").getFullPathName());

    // Each file's bytes, a report's with the folder's own path named alike.
    const auto contents = [] (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> files;

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        {
            juce::MemoryBlock bytes;
            f.loadFileAsData (bytes);

            if (f.hasFileExtension ("json"))
            {
                const auto text = bytes.toString().replace (folder.getFullPathName(), "OUT");
                bytes = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
            }

            files[f.getFileName()] = bytes;
        }

        return files;
    };

    std::map<juce::String, juce::MemoryBlock> oneByOne;
    juce::String oneByOneListing;

    for (const auto* jobs : { "1", "4", "7" })
    {
        SCOPED_TRACE (juce::String ("-j ") + jobs);
        const auto out = scratch / (juce::String ("out") + jobs).toRawUTF8();
        out.createDirectory();

        auto arguments = inputs;
        arguments.addArray ({ "-o", out.getFullPathName(), "--report", out.getFullPathName(), "-j", jobs });
        const auto run = runRender (arguments);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains ("1 of 7 inputs failed")) << run.output;

        const auto files = contents (out);
        const auto listing = run.output.replace (out.getFullPathName(), "OUT");

        if (oneByOne.empty())
        {
            oneByOne = files;
            oneByOneListing = listing;
            EXPECT_EQ (files.size(), 12u);
            continue;
        }

        EXPECT_EQ (listing, oneByOneListing);
        EXPECT_TRUE (files == oneByOne);
    }
}

//==============================================================================================
// The picture and the report show the editor after the last sample played, as a host's editor
// shows it at its next refresh: a spike 50 samples before the end of a file, after the last whole
// 1/60 s, still reaches the meters. Every number of the report reads as its rounded decimals.
TEST (RenderReport, CountsEverySampleAndWritesRoundedDecimals)
{
    ScratchFolder scratch;
    const auto input = scratch / "spike.wav";

    // Half a second and 100 samples: 30 whole refreshes and a little more.
    std::vector<float> frames (2 * (size_t) (kRate / 2 + 100), 0.0f);
    const auto spike = frames.size() / 2 - 50;
    frames[2 * spike] = frames[2 * spike + 1] = 0.9f;
    frames[2 * spike - 2] = 1.0e-7f; // a value with many digits in dB
    writeStereoFloat (input, frames);

    const auto run = runRender ({ input.getFullPathName(), "--report", "-" }, true);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto json = juce::JSON::parse (run.output);
    EXPECT_DOUBLE_EQ ((double) json["meters"]["main"]["heldPeakDb"][0], -0.92) << run.output;
    EXPECT_DOUBLE_EQ ((double) json["meters"]["main"]["heldPeakDb"][1], -0.92) << run.output;

    // No number has more decimals than the report rounds to (six, the times').
    const std::regex longNumber ("[0-9]\\.[0-9]{7,}");
    EXPECT_FALSE (std::regex_search (run.output.toStdString(), longNumber)) << run.output;
}

TEST (RenderVersion, SaysTheVersionAndRendersNothing)
{
    ScratchFolder scratch;
    const auto run = runRender ({ "--version", "-o", (scratch / "out.png").getFullPathName() });
    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.startsWith ("dravlin-render " DRAVLIN_VERSION_STRING "\n")) << run.output;
    EXPECT_EQ (scratch.names(), juce::StringArray());
}

//==============================================================================================
// The user guide's calibration table, held to what the processor reads: each row's signal is made
// here, 30 s of it on both channels (long enough for the slowest average, the Sub meter's, to
// settle), played through the tool, and every cell of the row compared with its report.
struct CalibrationRow
{
    juce::String signal;
    juce::StringArray cells; // the meters' held peaks and RMS levels, then the spectrum's top
};

/** The rows of the table that follows the guide's "## Calibration" heading. */
std::vector<CalibrationRow> calibrationTable()
{
    const auto guide = juce::File (DRAVLIN_SOURCE_DIR).getChildFile ("docs/user-guide.md");
    juce::StringArray lines;
    lines.addLines (guide.loadFileAsString());
    std::vector<CalibrationRow> rows;
    auto inSection = false;

    for (const auto& line : lines)
    {
        if (line.startsWith ("## "))
            inSection = line == "## Calibration";

        if (! inSection || ! line.startsWith ("| ") || line.startsWith ("| signal")
            || line.startsWith ("|---"))
            continue;

        juce::StringArray cells;
        cells.addTokens (line.substring (1, line.lastIndexOfChar ('|')), "|", "");
        cells.trim();
        rows.push_back ({ cells[0], juce::StringArray (cells.begin() + 1, cells.size() - 1) });
    }

    return rows;
}

/** The samples of a row's signal, or nothing for a name the test cannot make. */
std::vector<float> calibrationSignal (const juce::String& name)
{
    constexpr auto length = (size_t) (30.0 * kRate);
    std::vector<float> samples (length);
    juce::Random random (1);

    const auto sine = [&] (float amplitude)
    {
        for (size_t n = 0; n < length; ++n)
            samples[n] =
                amplitude
                * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) n / kRate);
    };

    // Scaled to an RMS (the square root of the mean square) of 0.1, -20 dBFS.
    const auto toTenthRms = [&]
    {
        double sum = 0.0;
        for (auto s : samples)
            sum += (double) s * (double) s;

        const auto gain = (float) (0.1 / std::sqrt (sum / (double) length));
        for (auto& s : samples)
            s *= gain;
    };

    if (name == "1 kHz sine at 0 dBFS")
        sine (1.0f);
    else if (name == "1 kHz sine at -6.02 dBFS")
        sine (0.5f);
    else if (name == "1 kHz sine at -20 dBFS")
        sine (0.1f);
    else if (name == "DC at -6.02 dBFS")
        std::fill (samples.begin(), samples.end(), 0.5f);
    else if (name == "white noise, RMS -20 dBFS")
    {
        for (auto& s : samples)
            s = random.nextFloat() * 2.0f - 1.0f;

        toTenthRms();
    }
    else if (name == "pink noise, RMS -20 dBFS")
    {
        // White noise through three first-order low-passes in parallel, which together fall by
        // 3 dB an octave from about 40 Hz to 15 kHz.
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;

        for (auto& s : samples)
        {
            const auto white = random.nextFloat() * 2.0f - 1.0f;
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            s = b0 + b1 + b2 + white * 0.1848f;
        }

        toTenthRms();
    }
    else
        samples.clear();

    return samples;
}

/** A report's dB value as the table writes it: two decimals, or "-inf" for silence. */
juce::String tableDecibels (const juce::var& value)
{
    return value.isVoid() ? "-inf" : juce::String ((double) value, 2);
}

TEST (RenderCalibration, ReadsWhatTheUserGuideSays)
{
    const auto rows = calibrationTable();
    ASSERT_GE (rows.size(), 6u) << "the user guide's calibration table";
    ScratchFolder scratch;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.signal);
        const auto samples = calibrationSignal (row.signal);
        ASSERT_FALSE (samples.empty()) << "a row whose signal the test does not make";

        const auto input = scratch / "signal.wav";
        std::vector<float> frames;

        for (auto s : samples)
            frames.insert (frames.end(), { s, s });

        writeStereoFloat (input, frames);

        const auto run = runRender ({ input.getFullPathName(), "--report", "-" }, true);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto json = juce::JSON::parse (run.output);
        juce::StringArray read;

        for (const auto* meter : { "main", "harsh", "sub" })
            for (const auto* reading : { "heldPeakDb", "rmsDb" })
                read.add (tableDecibels (json["meters"][meter][reading][0]));

        const auto& top = json["spectrum"]["spectrum"];
        read.add (tableDecibels (top["levelDb"]) + " dB at " + juce::String ((double) top["frequencyHz"], 1)
                  + " Hz");

        EXPECT_EQ (row.cells, read) << "the table says | " << row.cells.joinIntoString (" | ")
                                    << " |, the processor reads | " << read.joinIntoString (" | ") << " |";
    }
}

//==============================================================================================
// A part of a file: 2 s of 1 kHz at 0.5, then 2 s of 4 kHz at 0.125. The meters hold the loudest
// peak played, and the spectrum's top shows which tone played last.
struct PartCase
{
    const char* name;
    juce::StringArray arguments;
    double expectedStart, expectedPlayed;
    double expectedHeldPeakDb;
    double expectedTopHz;
};

void PrintTo (const PartCase& c, std::ostream* os) { *os << c.name; }

class RenderPart : public ::testing::TestWithParam<PartCase>
{
};

TEST_P (RenderPart, PlaysOnlyThePartAskedFor)
{
    const auto c = GetParam();
    ScratchFolder scratch;
    const auto input = scratch / "two.wav";
    writeTones (input,
                SF_FORMAT_WAV | SF_FORMAT_PCM_24,
                2,
                { { 2.0, 0.5f, 0.5f }, { 2.0, 0.125f, 0.125f, 4000.0 } });

    juce::StringArray arguments{ input.getFullPathName(), "--report", "-" };
    arguments.addArray (c.arguments);
    const auto run = runRender (arguments, true);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto json = juce::JSON::parse (run.output);
    EXPECT_NEAR ((double) json["startSeconds"], c.expectedStart, 1.0e-6);
    EXPECT_NEAR ((double) json["playedSeconds"], c.expectedPlayed, 1.0e-6);
    EXPECT_NEAR ((double) json["meters"]["main"]["heldPeakDb"][0], c.expectedHeldPeakDb, 0.01);
    EXPECT_NEAR ((double) json["spectrum"]["spectrum"]["frequencyHz"],
                 c.expectedTopHz,
                 c.expectedTopHz * kTopBinTolerance);
}

INSTANTIATE_TEST_SUITE_P (
    Parts,
    RenderPart,
    ::testing::Values (
        PartCase{ "whole", {}, 0.0, 4.0, -6.02, 4000.0 },
        PartCase{ "startInTheQuietTone", { "--start", "2.5" }, 2.5, 1.5, -18.06, 4000.0 },
        PartCase{ "durationInTheLoudTone", { "--duration", "1.5" }, 0.0, 1.5, -6.02, 1000.0 },
        PartCase{ "startAndDuration", { "--start=0.5", "--duration=1" }, 0.5, 1.0, -6.02, 1000.0 },
        PartCase{ "durationBeyondTheEnd",
                  { "--start", "3", "--duration", "60" },
                  3.0,
                  1.0,
                  -18.06,
                  4000.0 }));

//==============================================================================================
struct InputCase
{
    const char* name;
    const char* file;
    int format; // SF_FORMAT_* container and encoding
    int numChannels;
    const char* expectedFormat; // in the report's name of the format
    double peakToleranceDb;     // lossy encodings move a peak a little
    const char* expectedNote;   // on stderr, or "" for none
};

void PrintTo (const InputCase& c, std::ostream* os) { *os << c.name; }

class RenderInput : public ::testing::TestWithParam<InputCase>
{
};

// The format is found from the content: most files here are named wrongly on purpose. The report
// tells what was found and the level read, so a file opened but decoded wrongly fails too.
TEST_P (RenderInput, ReadsTheFileByItsContentAndWritesThePicture)
{
    constexpr float kAmplitude = 0.25f; // -12.04 dB
    const auto c = GetParam();
    ScratchFolder scratch;
    writeTones (scratch / c.file, c.format, c.numChannels, { { 0.5, kAmplitude, kAmplitude } });

    const auto out = scratch / "out.png";
    const auto report = scratch / "out.json";
    const auto run = runRender ({ (scratch / c.file).getFullPathName(),
                                  "-o",
                                  out.getFullPathName(),
                                  "--report",
                                  report.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (c.expectedNote)) << run.output;
    EXPECT_TRUE (loadPng (out).isValid());

    const auto json = loadReport (report);
    EXPECT_TRUE (json["format"].toString().contains (c.expectedFormat)) << json["format"].toString();
    EXPECT_EQ ((int) json["channels"], c.numChannels);
    EXPECT_EQ ((int) json["sampleRateHz"], (int) kRate);
    EXPECT_NEAR ((double) json["durationSeconds"], 0.5, 0.001);

    for (int bar = 0; bar < 2; ++bar)
        EXPECT_NEAR (decibels (json["meters"]["main"]["heldPeakDb"][bar]), -12.04, c.peakToleranceDb) << bar;
}

constexpr int kWav = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
constexpr int kVorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int kOpus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

INSTANTIATE_TEST_SUITE_P (
    Formats,
    RenderInput,
    ::testing::Values (
        InputCase{ "wavMono", "in.wav", kWav, 1, "WAV", 0.01, "" },
        InputCase{ "aiffStereo", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, "AIFF", 0.01, "" },
        InputCase{ "flacStereo", "in.flac", kFlac, 2, "FLAC", 0.01, "" },
        InputCase{ "oggStereo", "in.ogg", kVorbis, 2, "Vorbis", 0.5, "" },
        InputCase{ "wavFourChannels", "in.wav", kWav, 4, "WAV", 0.01, "analysing the first two" },
        InputCase{ "wavNamedBin", "in.bin", kWav, 2, "WAV", 0.01, "" },
        InputCase{ "flacWithoutExtension", "in", kFlac, 2, "FLAC", 0.01, "" },
        InputCase{ "aiffNamedFlac", "in.flac", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, "AIFF", 0.01, "" },
        InputCase{ "vorbisNamedOga", "in.oga", kVorbis, 2, "Vorbis", 0.5, "" },
        // Opus rings in the last frame of a tone cut off abruptly, raising the peak about 1 dB.
        InputCase{ "opusNamedOgg", "in.ogg", kOpus, 2, "Opus", 1.5, "" },
        InputCase{ "opusMonoNamedDat", "in.dat", kOpus, 1, "Opus", 1.5, "" },
        InputCase{ "mp3", "in.mp3", kMp3, 2, "Layer III", 0.5, "" },
        InputCase{ "mp3NamedWav", "in.wav", kMp3, 1, "Layer III", 0.5, "" }));

//==============================================================================================
// An input through a pipe, as `dravlin-render <(decoder ...)` hands it over: no format may depend
// on seeking in it, and the copy the tool reads it from is gone afterwards.
struct PipeCase
{
    const char* name;
    int format;           // SF_FORMAT_* container and encoding; 0 for a file that is not audio
    const char* expected; // in the report's name of the format, or in the one message
    double peakToleranceDb;
};

void PrintTo (const PipeCase& c, std::ostream* os) { *os << c.name; }

class RenderPipe : public ::testing::TestWithParam<PipeCase>
{
};

/** Starts the tool through bash on the input that bash makes of inputWords, where "$1" is file,
    asking for the report on standard output; a stream's copy goes into the folder temporary. */
bool startReportThroughBash (juce::ChildProcess& child,
                             const char* inputWords,
                             const juce::File& file,
                             const juce::File& temporary)
{
    const juce::StringArray command{ "/bin/bash",
                                     "-c",
                                     juce::String ("TMPDIR=\"$2\" exec \"$0\" ") + inputWords + " --report -",
                                     renderProgram(),
                                     file.getFullPathName(),
                                     temporary.getFullPathName() };
    return child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
}

TEST_P (RenderPipe, ReadsEveryFormatThroughAPipeAndLeavesNoCopy)
{
    const auto c = GetParam();
    ScratchFolder scratch;
    const auto input = scratch / "in";
    const auto temporary = scratch / "tmp";
    ASSERT_TRUE (temporary.createDirectory());

    if (c.format != 0)
        writeTones (input, c.format, 2, { { 0.5, 0.25f, 0.25f } }); // -12.04 dB
    else
        input.replaceWithText ("not audio at all\n");

    // Through bash's process substitution, the way a user writes it.
    juce::ChildProcess child;
    ASSERT_TRUE (startReportThroughBash (child, "<(cat \"$1\")", input, temporary));
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (120000));

    EXPECT_TRUE (temporary.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty())
        << "the copy of the stream is removed";

    if (c.format == 0)
    {
        EXPECT_NE (child.getExitCode(), 0u);
        EXPECT_TRUE (output.contains (c.expected)) << output;
        return;
    }

    ASSERT_EQ (child.getExitCode(), 0u) << output;
    const auto json = juce::JSON::parse (
        output.fromFirstOccurrenceOf ("{", true, false).upToLastOccurrenceOf ("}", true, false));
    ASSERT_TRUE (json.isObject()) << output;
    EXPECT_TRUE (json["input"].toString().startsWith ("/dev/fd/")) << json["input"].toString();
    EXPECT_TRUE (json["format"].toString().contains (c.expected)) << json["format"].toString();
    EXPECT_NEAR ((double) json["durationSeconds"], 0.5, 0.001);
    EXPECT_NEAR (decibels (json["meters"]["main"]["heldPeakDb"][0]), -12.04, c.peakToleranceDb);
}

INSTANTIATE_TEST_SUITE_P (
    Formats,
    RenderPipe,
    ::testing::Values (PipeCase{ "wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV", 0.01 },
                       PipeCase{ "flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC", 0.01 },
                       PipeCase{ "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF", 0.01 },
                       PipeCase{ "vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Vorbis", 0.5 },
                       PipeCase{ "opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, "Opus", 1.5 },
                       PipeCase{ "mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "Layer III", 0.5 },
                       PipeCase{ "notAudio", 0, "is not an audio file this program reads", 0.0 }));

/** The process holding a descriptor on a file in folder, and that descriptor's path in /proc. */
std::pair<pid_t, std::string> holderOfFileIn (const juce::File& folder)
{
    namespace fs = std::filesystem;
    const auto prefix = folder.getFullPathName().toStdString() + "/";
    std::error_code error;

    for (const auto& process : fs::directory_iterator ("/proc", error))
    {
        const auto name = process.path().filename().string();

        if (name.find_first_not_of ("0123456789") != std::string::npos)
            continue;

        for (const auto& descriptor : fs::directory_iterator (process.path() / "fd", error))
            if (fs::read_symlink (descriptor.path(), error).string().rfind (prefix, 0) == 0)
                return { (pid_t) std::stol (name), descriptor.path().string() };
    }

    return { 0, {} };
}

// A user's audio through a pipe, interrupted while it is copied aside (Ctrl-C): while it was
// copied, no other user could read it, nor find it by name; afterwards nothing of it is left.
TEST (RenderPipeInterrupted, TheCopyIsPrivateAndGoesWithTheProcess)
{
    ScratchFolder scratch;
    const auto fifo = scratch / "stream";
    const auto temporary = scratch / "tmp";
    ASSERT_TRUE (temporary.createDirectory());
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    juce::ChildProcess child;
    ASSERT_TRUE (startReportThroughBash (child, "\"$1\"", fifo, temporary));

    // A megabyte of the stream; the writer's end stays open, so the copy goes on waiting.
    const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
    ASSERT_GE (writer, 0);
    const std::vector<char> bytes ((size_t) 1 << 20, 0);
    ASSERT_EQ (::write (writer, bytes.data(), bytes.size()), (ssize_t) bytes.size());

    std::pair<pid_t, std::string> holder;

    for (int waited = 0; waited < 1000 && holder.first == 0; ++waited)
    {
        holder = holderOfFileIn (temporary);

        if (holder.first == 0)
            juce::Thread::sleep (10);
    }

    ASSERT_NE (holder.first, 0) << "the tool holds its copy in " << temporary.getFullPathName();

    struct stat copy
    {
    };
    ASSERT_EQ (::stat (holder.second.c_str(), &copy), 0);
    EXPECT_EQ (copy.st_mode & 0777, 0600u) << "only its owner may read the copy";
    EXPECT_EQ (copy.st_nlink, 0u) << "the copy has no name in the folder";
    EXPECT_GE (copy.st_size, (off_t) bytes.size() / 2) << "what came through the pipe so far is in it";
    EXPECT_TRUE (temporary.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());

    ASSERT_EQ (::kill (holder.first, SIGINT), 0);
    EXPECT_TRUE (child.waitForProcessToFinish (10000));
    ::close (writer);

    EXPECT_TRUE (temporary.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty())
        << "nothing is left of the copy";
    EXPECT_EQ (holderOfFileIn (temporary).first, 0);
}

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
    writeSine (scratch / "short.wav", 1, 0.5, 0.25f);

    // A FLAC cut short: its header promises more than it holds.
    writeSine (scratch / "cut.flac", 2, 2.0, 0.25f);
    {
        juce::MemoryBlock whole;
        (scratch / "cut.flac").loadFileAsData (whole);
        (scratch / "cut.flac").replaceWithData (whole.getData(), whole.getSize() / 2);
    }

    const auto before = scratch.names();

    juce::StringArray arguments;
    for (const auto& a : c.arguments)
        arguments.add (a.replace ("@", scratch.folder.getFullPathName()));

    const auto run = runRender (arguments);
    const auto expected = juce::String (c.expectedMessage).replace ("@", scratch.folder.getFullPathName());
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains (expected)) << run.output;
    EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one message: " << run.output;
    EXPECT_EQ (scratch.names(), before) << "no picture, and no temporary file, is left behind";
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    RenderBadInput,
    ::testing::Values (
        BadCase{ "missingFile", { "@/nothing.wav", "-o", "@/out.png" }, "no such file" },
        BadCase{ "folderAsInput", { "@/folder", "-o", "@/out.png" }, "is a folder" },
        BadCase{ "notAudio",
                 { "@/text.wav", "-o", "@/out.png" },
                 "is not an audio file this program reads (tried by its content: WAV, AIFF, FLAC, Ogg "
                 "Vorbis, Opus, MP3" },
        BadCase{ "cutShort",
                 { "@/cut.flac", "-o", "@/out.png", "--report", "@/out.json" },
                 "could not read" },
        BadCase{ "emptyFile", { "@/empty.wav", "-o", "@/out.png" }, "contains no audio" },
        BadCase{ "zeroSize", { "-o", "@/out.png", "--size", "0x450" }, "--size needs" },
        BadCase{ "sizeNotNumbers", { "-o", "@/out.png", "--size", "wide" }, "--size needs" },
        BadCase{ "unknownMode", { "-o", "@/out.png", "--mode", "loud" }, "unknown mode" },
        BadCase{ "outputInMissingFolder", { "-o", "@/no/such/folder/out.png" }, "cannot write" },
        BadCase{ "outputIsAFolder", { "-o", "@/folder.png" }, "it is a folder" },
        BadCase{ "outputNotPng", { "-o", "@/out.jpg", "--mode", "low" }, "must be a .png" },
        BadCase{ "noOutput", { "--mode", "low" }, "no output given" },
        BadCase{ "unknownOption", { "-o", "@/out.png", "--colour" }, "unknown option" },
        BadCase{ "severalInputsIntoAPng",
                 { "@/empty.wav", "@/text.wav", "-o", "@/out.png" },
                 "with several inputs, -o names the folder" },
        BadCase{ "severalInputsIntoAMissingFolder",
                 { "@/short.wav", "@/text.wav", "-o", "@/nowhere" },
                 "no such folder: @/nowhere" },
        BadCase{ "outputMissingFolder", { "@/short.wav", "-o", "@/nowhere" }, "no such folder: @/nowhere" },
        BadCase{ "reportsIntoAMissingFolder",
                 { "@/short.wav", "@/text.wav", "--report", "@/nowhere" },
                 "no such folder: @/nowhere" },
        BadCase{ "reportInMissingFolder",
                 { "@/short.wav", "-o", "@/out.png", "--report", "@/no/such/folder/out.json" },
                 "cannot write @/no/such/folder/out.json" },
        BadCase{ "reportOverAnInput", { "@/short.wav", "--report", "@/short.wav" }, "is an input" },
        BadCase{ "sameNameTwice",
                 { "@/short.wav", "@/short.wav", "-o", "@/folder" },
                 "would be the same file" },
        BadCase{ "startNotANumber", { "-o", "@/out.png", "--start", "1:30" }, "--start needs" },
        BadCase{ "startNegative", { "-o", "@/out.png", "--start", "-1" }, "--start needs" },
        BadCase{ "durationZero", { "-o", "@/out.png", "--duration", "0" }, "--duration needs" },
        BadCase{ "jobsZero", { "-o", "@/out.png", "-j", "0" }, "-j needs a whole number" },
        BadCase{ "jobsNotANumber", { "-o", "@/out.png", "--jobs", "all" }, "--jobs needs a whole number" },
        BadCase{ "jobsMissing", { "-o", "@/out.png", "--jobs" }, "--jobs needs a whole number" },
        BadCase{ "startAfterTheEnd",
                 { "@/short.wav", "-o", "@/out.png", "--start", "0.5" },
                 "at or after its end" }));
} // namespace
