// Whatever bytes a user may hand the render tool, as a file: opened by content as the tool opens
// it, a part of it played through the processor with the editor open, the picture drawn and the
// report written. Most inputs are refused with a message; none may fault.

#include "AudioInput.h"
#include "FuzzJuceRuntime.h"
#include "OfflineRenderer.h"
#include "RenderReport.h"

#include "panel/Dravlin.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
/**
    The file the bytes are written to, one per process (fuzzing jobs run side by side), removed
    at exit.
*/
const juce::File& inputFile()
{
    static const juce::TemporaryFile file ("dravlin-fuzz-input-" + juce::String ((int) ::getpid()) + ".bin");
    return file.getFile();
}

/**
    How much of an input is played: up to a tenth of a second, at most 48,000 samples, so that
    a header promising hours, at any rate from 1 kHz to 10 GHz, costs about the same as a short
    file. A tenth of a second still brings several refreshes and the spectrum's first blocks.
*/
juce::int64 samplesToPlay (const AudioInput& input)
{
    const auto tenth = (juce::int64) std::ceil (input.getSampleRate() / 10.0);
    return juce::jlimit ((juce::int64) 1,
                         juce::jmin (input.getLengthInSamples(), (juce::int64) 48000),
                         tenth);
}
} // namespace

// libFuzzer's entry points.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzJuceRuntime::get();
    inputFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto& file = inputFile();

    if (! file.replaceWithData (data, size))
    {
        std::fprintf (stderr, "RenderInput: cannot write %s\n", file.getFullPathName().toRawUTF8());
        std::abort();
    }

    juce::String error;
    auto input = AudioInput::open (file, error);

    if (input == nullptr)
    {
        // Refused, as it should be, with one sentence saying why.
        if (error.isEmpty())
        {
            std::fprintf (stderr, "RenderInput: refused without a reason\n");
            std::abort();
        }

        return 0;
    }

    const juce::Range<juce::int64> part (0, samplesToPlay (*input));

    // The mode from the input's length: each mode meets every kind of file, and an input keeps
    // its mode when it is run again.
    const auto mode = (int) (size % Dravlin::kNumModes);
    const auto result = OfflineRenderer::render (*input, part, mode, { 300, 200 }, nullptr);

    RenderReport report (*input, part);

    if (result.error.isEmpty())
        report.addReading (mode, result.reading);

    // The report as the tool writes it, and the same report read back: what it wrote is JSON.
    const auto json = RenderReport::toJson (report.toVar());

    if (! juce::JSON::parse (json).isObject())
    {
        std::fprintf (stderr, "RenderInput: the report is not a JSON object:\n%s\n", json.toRawUTF8());
        std::abort();
    }

    return 0;
}
