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

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kBadCommandLine = 2;
constexpr int kFailed = 1;
constexpr int kProgressPollMs = 50;

void say (const juce::String& message) { std::fprintf (stderr, "dravlin-render: %s\n", message.toRawUTF8()); }

/** A line of progress and the time so far, overwritten as it goes, only on a terminal and only
    for work long enough for someone to wonder. */
class ProgressLine
{
public:
    ProgressLine()
        : enabled (isatty (fileno (stderr)) != 0)
        , startMs (juce::Time::getMillisecondCounterHiRes())
    {
    }

    ~ProgressLine()
    {
        if (shown)
            std::fputc ('\n', stderr);
    }

    void show (const juce::String& text, bool finished)
    {
        if (! enabled)
            return;

        const auto nowMs = juce::Time::getMillisecondCounterHiRes();

        if (nowMs - startMs < kQuietMs || (! finished && nowMs - lastMs < kIntervalMs))
            return;

        lastMs = nowMs;
        shown = true;
        std::fprintf (stderr, "\rdravlin-render: %s (%.1f s)", text.toRawUTF8(), (nowMs - startMs) / 1000.0);
        std::fflush (stderr);
    }

private:
    static constexpr double kQuietMs = 500.0;
    static constexpr double kIntervalMs = 200.0;

    bool enabled;
    bool shown = false;
    double startMs;
    double lastMs = 0.0;
};

/** What rendering one input came to: its report and the files it wrote, or why it failed, and
    what it had to say on the way. */
struct Rendered
{
    juce::var report;
    juce::StringArray written;
    juce::StringArray notes;
    juce::String error;
};

/** The input a File() stands for in RenderOptions::inputsToRender(): the built-in demo. */
std::unique_ptr<AudioInput> openInput (const juce::File& file, juce::String& error)
{
    if (file == juce::File())
        return std::make_unique<AudioInput> (DemoSignal::generate(), DemoSignal::kSampleRate, "the demo");

    return AudioInput::open (file, error);
}

/**
    Renders one input in every mode asked and writes its pictures and its report file, or says in
    one sentence why not, leaving none of them behind. With showProgress, each mode's progress
    goes to the terminal.
*/
juce::String
    renderInput (const RenderOptions& options, const juce::File& file, bool showProgress, Rendered& rendered)
{
    juce::String error;
    const auto input = openInput (file, error);

    if (input == nullptr)
        return error;

    if (input->getNumSourceChannels() > input->getNumChannels())
        rendered.notes.add (input->getName() + " has " + juce::String (input->getNumSourceChannels())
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
            ProgressLine progress;
            const auto what = label + " " + RenderOptions::modeName (mode);
            result = OfflineRenderer::render (
                *input,
                part,
                mode,
                asked,
                [&] (double f)
                {
                    if (showProgress)
                        progress.show (what + juce::String::formatted (" %3d%%", (int) (f * 100.0)),
                                       f >= 1.0);
                });
        }

        if (result.error.isNotEmpty())
            return result.error;

        if (i == 0 && result.image.getBounds() != asked)
            rendered.notes.add (juce::String (asked.getWidth()) + "x" + juce::String (asked.getHeight())
                                + " is outside the editor's limits; rendering at "
                                + juce::String (result.image.getWidth()) + "x"
                                + juce::String (result.image.getHeight()));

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

        rendered.written.add (pending->getTarget().getFullPathName());
    }

    rendered.report = measured.toVar();
    return {};
}

Rendered renderInput (const RenderOptions& options, const juce::File& file, bool showProgress)
{
    Rendered rendered;
    rendered.error = renderInput (options, file, showProgress, rendered);
    return rendered;
}

/** Renders several inputs, options.jobs at a time (one per core where it asks none), each on a
    thread of its own, and shows how many are done. */
void renderSideBySide (const RenderOptions& options,
                       const juce::Array<juce::File>& files,
                       std::vector<Rendered>& results)
{
    const auto jobs =
        juce::jlimit (1, files.size(), options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus());
    std::atomic<int> next{ 0 }, done{ 0 };
    OfflineRenderer::prepareForRenders();

    const auto work = [&]
    {
        for (int i; (i = next++) < files.size();)
        {
            results[(size_t) i] = renderInput (options, files.getReference (i), false);
            ++done;
        }
    };

    std::vector<std::thread> workers;

    for (int j = 0; j < jobs; ++j)
        workers.emplace_back (work);

    ProgressLine progress;

    for (auto finished = 0; finished < files.size(); juce::Thread::sleep (kProgressPollMs))
    {
        finished = done.load();
        progress.show (juce::String (finished) + " of " + juce::String (files.size()) + " inputs",
                       finished == files.size());
    }

    for (auto& worker : workers)
        worker.join();
}

int run (const juce::StringArray& arguments)
{
    const auto options = RenderOptions::parse (arguments);

    if (options.helpAsked)
    {
        std::fputs (RenderOptions::usage().toRawUTF8(), stdout);
        return 0;
    }

    if (options.versionAsked)
    {
        std::printf ("dravlin-render %s\n", DRAVLIN_VERSION_STRING);
        return 0;
    }

    if (options.error.isNotEmpty())
    {
        say (options.error + " (see dravlin-render --help)");
        return kBadCommandLine;
    }

    // One bad input is reported and the others are still rendered, side by side up to the jobs
    // asked; what each came to is told in the inputs' order, whatever order they finish in.
    const auto files = options.inputsToRender();
    const auto several = files.size() > 1;
    std::vector<Rendered> results ((size_t) files.size());

    if (several)
        renderSideBySide (options, files, results);
    else
        results[0] = renderInput (options, files[0], true);

    juce::Array<juce::var> reports;
    auto failures = 0;

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& rendered = results[i];

        for (const auto& note : rendered.notes)
            say (note);

        if (rendered.error.isNotEmpty())
        {
            say (rendered.error);
            ++failures;
            const auto& file = files.getReference ((int) i);
            reports.add (RenderReport::failure (file == juce::File() ? "the demo" : file.getFullPathName(),
                                                rendered.error));
            continue;
        }

        reports.add (rendered.report);

        // Standard output is the report's when it goes there.
        for (const auto& path : rendered.written)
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
