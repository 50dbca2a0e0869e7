/*
 * Times whole runs of a separate render process over a generated batch of WAV files, at several -j
 * values. The first benchmark call builds a static Inputs, which writes the files before the timed
 * loop; later calls reuse them. Results go into a subfolder of the same temporary folder, so the
 * destructor of Inputs removes both.
 */
#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kNumFiles = 32;
constexpr double kSeconds = 2.0;
constexpr double kRate = 48000.0;

/** kNumFiles stereo WAV files of kSeconds of noise each, in a folder removed with them. */
struct Inputs
{
    Inputs()
    {
        folder.createDirectory();
        juce::Random random (7);
        juce::AudioBuffer<float> audio (2, (int) (kSeconds * kRate));

        for (int i = 0; i < kNumFiles; ++i)
        {
            // Samples lie in [-0.25, 0.25); the generator runs on from file to file, so their
            // contents differ, while the fixed seed repeats them on the next run.
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < audio.getNumSamples(); ++n)
                    audio.setSample (c, n, (random.nextFloat() - 0.5f) * 0.5f);

            const auto file = folder.getChildFile ("noise" + juce::String (i) + ".wav");
            std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
            // The writer gets a raw pointer, so until it exists the stream still belongs to the
            // unique_ptr, which frees it if creation fails.
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::WavAudioFormat().createWriterFor (stream.get(), kRate, 2, 24, {}, 0));

            if (writer != nullptr)
            {
                stream.release(); // the writer owns it now
                writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            }

            names.add (file.getFullPathName());
        }

        output.createDirectory();
    }

    ~Inputs() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("dravlin-render-jobs", "", false);
    // Must stay declared after folder, which its initialiser reads.
    juce::File output = folder.getChildFile ("out");
    juce::StringArray names;
};

// The render tool on a batch of kNumFiles files (pictures and reports) with -j N, as a user runs
// it: the files rendered a second.
void BM_RenderJobs (benchmark::State& state)
{
    static const Inputs inputs;
    juce::StringArray command{ DRAVLIN_RENDER_PATH };
    command.addArray (inputs.names);
    command.addArray ({ "-o",
                        inputs.output.getFullPathName(),
                        "--report",
                        inputs.output.getFullPathName(),
                        "-j",
                        juce::String (state.range (0)) });

    for (auto _ : state)
    {
        juce::ChildProcess render;

        // Flags of 0 request no output pipes, so none needs draining during the unlimited wait
        // (-1). The exit code is read only once the process has finished.
        if (! render.start (command, 0) || ! render.waitForProcessToFinish (-1) || render.getExitCode() != 0)
        {
            state.SkipWithError ("dravlin-render failed");
            return;
        }
    }

    state.SetItemsProcessed (state.iterations() * kNumFiles);
    state.SetLabel ("-j " + std::to_string (state.range (0)));
}
// Wall time is needed because the work happens in the child process: an iteration of 400 ms gives
// 32 / 0.4 = 80 files a second.
BENCHMARK (BM_RenderJobs)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
