// dravlin-render: what the plug-in's window shows for an audio file, as a PNG, with no host and
// no display. See RenderOptions.h for the command line and OfflineRenderer.h for how it plays.

#include "AudioInput.h"
#include "DemoSignal.h"
#include "OfflineRenderer.h"
#include "RenderOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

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

/** A PNG being written next to its final name, which it takes only when everything went well. */
struct PendingOutput
{
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
};

juce::String openOutput (const juce::File& target, PendingOutput& pending)
{
    const auto path = target.getFullPathName();

    if (target.isDirectory())
        return "cannot write " + path + ": it is a folder";

    if (! target.getParentDirectory().isDirectory())
        return "cannot write " + path + ": no folder " + target.getParentDirectory().getFullPathName();

    if (target.exists() && ! target.hasWriteAccess())
        return "cannot write " + path + ": permission denied";

    pending.target = target;
    pending.temporary = std::make_unique<juce::TemporaryFile> (target, juce::TemporaryFile::useHiddenFile);
    pending.stream = std::make_unique<juce::FileOutputStream> (pending.temporary->getFile());

    if (! pending.stream->openedOk())
        return "cannot write " + path + ": " + pending.stream->getStatus().getErrorMessage();

    return {};
}

juce::String finishOutput (PendingOutput& pending, const juce::Image& image)
{
    const auto path = pending.target.getFullPathName();

    if (! juce::PNGImageFormat().writeImageToStream (image, *pending.stream))
        return "cannot write " + path + ": the PNG encoder failed";

    pending.stream->flush();
    const auto status = pending.stream->getStatus();
    pending.stream.reset();

    if (status.failed())
        return "cannot write " + path + ": " + status.getErrorMessage();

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

    std::unique_ptr<AudioInput> input;

    if (options.useDemo)
    {
        input = std::make_unique<AudioInput> (DemoSignal::generate(), DemoSignal::kSampleRate, "the demo");
    }
    else
    {
        juce::String error;
        input = AudioInput::open (options.input, error);

        if (input == nullptr)
        {
            say (error);
            return kFailed;
        }
    }

    if (input->getNumSourceChannels() > input->getNumChannels())
        say (input->getName() + " has " + juce::String (input->getNumSourceChannels())
             + " channels; analysing the first two");

    // Every output is opened before the audio plays, so a bad path fails at once, and nothing
    // takes its final name before every picture is there.
    std::vector<PendingOutput> outputs ((size_t) options.modes.size());

    for (int i = 0; i < options.modes.size(); ++i)
    {
        const auto error = openOutput (options.outputFor (options.modes[i]), outputs[(size_t) i]);

        if (error.isNotEmpty())
        {
            say (error);
            return kFailed;
        }
    }

    const juce::Rectangle<int> asked (options.width, options.height);

    for (int i = 0; i < options.modes.size(); ++i)
    {
        const auto mode = options.modes[i];
        OfflineRenderer::Result result;

        {
            ProgressLine progress (RenderOptions::modeName (mode));
            result = OfflineRenderer::render (*input, mode, asked, [&progress] (double f) { progress (f); });
        }

        if (result.error.isNotEmpty())
        {
            say (result.error);
            return kFailed;
        }

        if (i == 0 && result.image.getBounds() != asked)
            say (juce::String (asked.getWidth()) + "x" + juce::String (asked.getHeight())
                 + " is outside the editor's limits; rendering at " + juce::String (result.image.getWidth())
                 + "x" + juce::String (result.image.getHeight()));

        const auto error = finishOutput (outputs[(size_t) i], result.image);

        if (error.isNotEmpty())
        {
            say (error);
            return kFailed;
        }
    }

    for (auto& pending : outputs)
    {
        if (! pending.temporary->overwriteTargetFileWithTemporary())
        {
            say ("cannot write " + pending.target.getFullPathName());
            return kFailed;
        }

        std::printf ("%s\n", pending.target.getFullPathName().toRawUTF8());
    }

    return 0;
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
