// dravlin-render: what the plug-in's window shows for audio files, as PNG, and what its meters
// measured, as JSON, with no host and no display. See RenderOptions.h for the command line and
// OfflineRenderer.h for how it plays.

#include "AudioInput.h"
#include "DemoSignal.h"
#include "OfflineRenderer.h"
#include "PendingFile.h"
#include "RenderOptions.h"
#include "RenderReport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace
{
constexpr int kBadCommandLine = 2;
constexpr int kFailed = 1;

void say (const juce::String& message) { std::fprintf (stderr, "dravlin-render: %s\n", message.toRawUTF8()); }

/** Percent and elapsed time on one overwritten line, only on a terminal and only for renders
    long enough for someone to wonder. */
class ProgressLine
{
public:
    explicit ProgressLine (juce::String what)
        : label (std::move (what))
        , enabled (isatty (fileno (stderr)) != 0)
        , startMs (juce::Time::getMillisecondCounterHiRes())
    {
    }

    ~ProgressLine()
    {
        if (shown)
            std::fputc ('\n', stderr);
    }

    void operator() (double fraction)
    {
        if (! enabled)
            return;

        const auto nowMs = juce::Time::getMillisecondCounterHiRes();
        const auto finished = fraction >= 1.0;

        if (nowMs - startMs < kQuietMs || (! finished && nowMs - lastMs < kIntervalMs))
            return;

        lastMs = nowMs;
        shown = true;
        std::fprintf (stderr,
                      "\rdravlin-render: %s %3d%% (%.1f s)",
                      label.toRawUTF8(),
                      (int) (fraction * 100.0),
                      (nowMs - startMs) / 1000.0);
        std::fflush (stderr);
    }

private:
    static constexpr double kQuietMs = 500.0;
    static constexpr double kIntervalMs = 200.0;

    juce::String label;
    bool enabled;
    bool shown = false;
    double startMs;
    double lastMs = 0.0;
};

/** The input a File() stands for in RenderOptions::inputsToRender(): the built-in demo. */
std::unique_ptr<AudioInput> openInput (const juce::File& file, juce::String& error)
{
    if (file == juce::File())
        return std::make_unique<AudioInput> (DemoSignal::generate(), DemoSignal::kSampleRate, "the demo");

    return AudioInput::open (file, error);
}

/**
    Renders one input in every mode asked and writes its pictures and its report file, or returns
    one sentence saying why not, leaving none of them behind. Sets report to what was measured
    and adds the files written to `written`.
*/
juce::String renderInput (const RenderOptions& options,
                          const juce::File& file,
                          juce::var& report,
                          juce::StringArray& written)
{
    juce::String error;
    const auto input = openInput (file, error);

    if (input == nullptr)
        return error;

    if (input->getNumSourceChannels() > input->getNumChannels())
        say (input->getName() + " has " + juce::String (input->getNumSourceChannels())
             + " channels; analysing the first two");

    juce::Range<juce::int64> part;

    if (! options.partOf (input->getSampleRate(), input->getLengthInSamples(), part, error))
        return input->getName() + ": " + error;

    // Every output is opened before the audio plays, so a bad path fails at once, and nothing
    // takes its final name before everything is there.
    juce::OwnedArray<PendingFile> pictures;

    if (options.hasOutput)
        for (auto mode : options.modes)
            if ((error = pictures.add (new PendingFile())->open (options.pictureFor (file, mode)))
                    .isNotEmpty())
                return error;

    std::unique_ptr<PendingFile> reportFile;

    if (const auto target = options.reportFor (file); target != juce::File())
    {
        reportFile = std::make_unique<PendingFile>();

        if ((error = reportFile->open (target)).isNotEmpty())
            return error;
    }

    RenderReport measured (*input, part);
    const juce::Rectangle<int> asked (options.width, options.height);
    const auto label = file == juce::File() ? juce::String ("demo") : file.getFileName();

    for (int i = 0; i < options.modes.size(); ++i)
    {
        const auto mode = options.modes[i];
        OfflineRenderer::Result result;

        {
            ProgressLine progress (label + " " + RenderOptions::modeName (mode));
            result =
                OfflineRenderer::render (*input, part, mode, asked, [&progress] (double f) { progress (f); });
        }

        if (result.error.isNotEmpty())
            return result.error;

        if (i == 0 && result.image.getBounds() != asked)
            say (juce::String (asked.getWidth()) + "x" + juce::String (asked.getHeight())
                 + " is outside the editor's limits; rendering at " + juce::String (result.image.getWidth())
                 + "x" + juce::String (result.image.getHeight()));

        measured.addReading (mode, result.reading);

        if (auto* picture = pictures[i])
        {
            if (! juce::PNGImageFormat().writeImageToStream (result.image, picture->getStream()))
                return "cannot write " + picture->getTarget().getFullPathName() + ": the PNG encoder failed";

            if ((error = picture->close()).isNotEmpty())
                return error;

            measured.addPicture (picture->getTarget());
        }
    }

    if (reportFile != nullptr)
    {
        reportFile->getStream() << RenderReport::toJson (measured.toVar());

        if ((error = reportFile->close()).isNotEmpty())
            return error;

        pictures.add (reportFile.release());
    }

    for (auto* pending : pictures)
    {
        if ((error = pending->commit()).isNotEmpty())
            return error;

        written.add (pending->getTarget().getFullPathName());
    }

    report = measured.toVar();
    return {};
}

int run (const juce::StringArray& arguments)
{
    const auto options = RenderOptions::parse (arguments);

    if (options.helpAsked)
    {
        std::fputs (RenderOptions::usage().toRawUTF8(), stdout);
        return 0;
    }

    if (options.error.isNotEmpty())
    {
        say (options.error + " (see dravlin-render --help)");
        return kBadCommandLine;
    }

    // One bad input is reported and the others are still rendered.
    const auto files = options.inputsToRender();
    const auto several = files.size() > 1;
    juce::Array<juce::var> reports;
    auto failures = 0;

    for (const auto& file : files)
    {
        juce::var report;
        juce::StringArray written;
        const auto error = renderInput (options, file, report, written);

        if (error.isNotEmpty())
        {
            say (error);
            ++failures;
            reports.add (
                RenderReport::failure (file == juce::File() ? "the demo" : file.getFullPathName(), error));
            continue;
        }

        reports.add (report);

        // Standard output is the report's when it goes there.
        for (const auto& path : written)
            std::fprintf (options.reportToStdout ? stderr : stdout, "%s\n", path.toRawUTF8());
    }

    if (options.reportToStdout && (several || failures == 0))
        std::fputs (RenderReport::toJson (several ? juce::var (reports) : reports.getFirst()).toRawUTF8(),
                    stdout);

    if (several && failures > 0)
        say (juce::String (failures) + " of " + juce::String (files.size()) + " inputs failed");

    return failures > 0 ? kFailed : 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Components, fonts and images need JUCE's GUI side, though no window is ever opened.
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return run (arguments);
}
