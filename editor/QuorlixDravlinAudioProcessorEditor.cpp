#include "editor/QuorlixDravlinAudioProcessorEditor.h"

#include "editor/WindowRenderingEngine.h"
#include "processor/QuorlixDravlinAudioProcessor.h"

#include <chrono>

QuorlixDravlinAudioProcessorEditor::QuorlixDravlinAudioProcessorEditor (QuorlixDravlinAudioProcessor& owner)
    : AudioProcessorEditor (owner)
    , meterProcessor (owner)
    , vBlankAttachment (this, [this] { refreshDisplays (steadyNowNanos()); })
{
    setLookAndFeel (&editorLookAndFeel);
    setResizable (true, true);
    setSize (kInitialWidth, kInitialHeight);
    setResizeLimits (kMinWidth, kMinHeight, kMaxSize, kMaxSize);

    addAndMakeVisible (meterProcessor.meterPanel);

    // Last: the audio thread starts analysing for this editor from here on.
    meterProcessor.editorOpen.store (true, std::memory_order_relaxed);
}

QuorlixDravlinAudioProcessorEditor::~QuorlixDravlinAudioProcessorEditor()
{
    meterProcessor.editorOpen.store (false, std::memory_order_relaxed);

    // The panel lives on with the processor: it must not keep pointing at our look and feel.
    setLookAndFeel (nullptr);

    removeChildComponent (&meterProcessor.meterPanel);
}

juce::int64 QuorlixDravlinAudioProcessorEditor::steadyNowNanos() noexcept
{
    using namespace std::chrono;
    return (juce::int64) duration_cast<nanoseconds> (steady_clock::now().time_since_epoch()).count();
}

void QuorlixDravlinAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! initialLayoutDone)
    {
        initialLayoutDone = true;
        resized();
    }

    meterProcessor.meterPanel.paintPanel (g, juce::Colour (kBackgroundColour));
}

void QuorlixDravlinAudioProcessorEditor::resized()
{
    // Local bounds: the panel draws in its own coordinates, which must be the editor's, also where a
    // wrapper places the editor away from its window's origin.
    meterProcessor.meterPanel.layoutPanel (getLocalBounds());
}

void QuorlixDravlinAudioProcessorEditor::parentHierarchyChanged()
{
    // The host's window has just become (or stopped being) ours to draw in.
    if (auto* window = getPeer())
        WindowRenderingEngine::chooseFor (*window);
}

bool QuorlixDravlinAudioProcessorEditor::refreshDisplays (juce::int64 nowNanos)
{
    if (nowNanos - lastRefreshNanos < kMinRefreshIntervalNanos)
        return false;

    lastRefreshNanos = nowNanos;

    // A picture at rest costs the host's message thread nothing.
    if (meterProcessor.meterPanel.refresh())
        repaint();

    return true;
}
