/*
 * Builds the shared runtime on first use by taking a temporary processor and editor through
 * prepare, one off-screen paint and teardown.
 */
#include "FuzzJuceRuntime.h"

#include "editor/QuorlixDravlinAudioProcessorEditor.h"
#include "processor/QuorlixDravlinAudioProcessor.h"

#include <memory>

FuzzJuceRuntime& FuzzJuceRuntime::get()
{
    static FuzzJuceRuntime runtime;
    return runtime;
}

FuzzJuceRuntime::FuzzJuceRuntime()
{
    QuorlixDravlinAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    juce::Image image (juce::Image::RGB,
                       editor->getWidth(),
                       editor->getHeight(),
                       true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);

    // The processor is told while the editor still exists, and must itself outlive it: the
    // editor's destructor clears the processor's editorOpen and detaches its panel.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.releaseResources();
}
