#include "OfflineRenderer.h"

#include "OfflinePlayHead.h"

#include "editor/QuorlixDravlinAudioProcessorEditor.h"
#include "editor/QuorlixLookAndFeel.h"
#include "processor/QuorlixDravlinAudioProcessor.h"

#include <memory>
#include <mutex>

namespace
{
juce::AudioProcessor::BusesLayout layoutFor (int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

/** The first sample of refresh number `index`: refreshes fall on whole samples, rounded up. */
juce::int64 refreshSample (juce::int64 index, double sampleRate)
{
    return (juce::int64) std::ceil ((double) index * sampleRate / OfflineRenderer::kRefreshesPerSecond);
}

juce::int64 refreshNanos (juce::int64 index)
{
    return index * (juce::int64) 1000000000 / OfflineRenderer::kRefreshesPerSecond;
}

/** Held while a render sets up, paints or tears down: see the class's description. */
std::mutex sharedStateLock;
} // namespace

void OfflineRenderer::prepareForRenders()
{
    // The look and feel names its font the default one; every later editor finds it so already.
    const QuorlixLookAndFeel lookAndFeel;
}

OfflineRenderer::Result OfflineRenderer::render (AudioInput& input,
                                                 juce::Range<juce::int64> part,
                                                 int mode,
                                                 juce::Rectangle<int> size,
                                                 const Progress& progress)
{
    jassert (part.getStart() >= 0 && part.getEnd() <= input.getLengthInSamples() && ! part.isEmpty());

    const auto rate = input.getSampleRate();
    const auto numChannels = input.getNumChannels();
    const auto start = part.getStart();
    const auto length = part.getLength();

    std::unique_lock shared (sharedStateLock);
    OfflinePlayHead playHead;
    QuorlixDravlinAudioProcessor processor;

    if (! processor.setBusesLayout (layoutFor (numChannels)))
        return { {}, {}, "the processor refuses " + juce::String (numChannels) + " channels" };

    // As a host does: rate and play head, prepare, then open the editor.
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (rate, kBlockSize);
    processor.prepareToPlay (rate, kBlockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editorOwner (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<QuorlixDravlinAudioProcessorEditor*> (editorOwner.get());

    if (editor == nullptr)
    {
        processor.editorBeingDeleted (editorOwner.get());
        return { {}, {}, "the processor made no editor of its own kind" };
    }

    // The editor's own limits; setSize() alone would not apply them.
    if (auto* constrainer = editor->getConstrainer())
        size = {
            juce::jlimit (constrainer->getMinimumWidth(), constrainer->getMaximumWidth(), size.getWidth()),
            juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(), size.getHeight())
        };

    editor->setSize (size.getWidth(), size.getHeight());

    // What a click on the mode's button tells the panel; the button itself would only post a
    // message, and this program runs no message loop.
    auto& panel = processor.meterPanel;
    if (mode != panel.displayMode.load())
        panel.buttonClicked (&panel.modeButtons[(size_t) mode]);

    shared.unlock();

    juce::AudioBuffer<float> buffer (numChannels, kBlockSize);
    juce::MidiBuffer midi;
    juce::String error;
    juce::int64 nextRefresh = 1;
    auto lastReported = -1;

    // Positions count from the part's start; the file and the play head are offset by it.
    for (juce::int64 position = 0; position < length;)
    {
        const auto refreshAt = refreshSample (nextRefresh, rate);
        const auto blockLength =
            (int) juce::jmin ((juce::int64) kBlockSize, refreshAt - position, length - position);

        buffer.setSize (numChannels, blockLength, false, false, true);

        if (! input.read (buffer, start + position, blockLength))
        {
            error = "could not read " + input.getName() + " at sample " + juce::String (start + position);
            break;
        }

        playHead.setPosition (start + position, rate);
        processor.processBlock (buffer, midi);
        position += blockLength;

        // The last samples, short of a whole 1/60 s, are refreshed too: every sample counts.
        if (position == refreshAt || position == length)
            editor->refreshDisplays (refreshNanos (nextRefresh++));

        const auto percent = (int) (100 * position / length);

        if (progress != nullptr && percent != lastReported)
        {
            lastReported = percent;
            progress ((double) position / (double) length);
        }
    }

    shared.lock();
    juce::Image image;
    PanelReading reading;

    if (error.isEmpty())
    {
        reading = PanelReading::take (panel);

        // Opaque: the editor fills its whole area. Software pixels need no display.
        image = juce::Image (juce::Image::RGB,
                             size.getWidth(),
                             size.getHeight(),
                             true,
                             juce::SoftwareImageType());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    // The editor goes before the processor it points at, and the processor is told first, as
    // JUCE's wrappers do when a window closes.
    processor.editorBeingDeleted (editor);
    editorOwner.reset();
    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return { image, reading, error };
}
