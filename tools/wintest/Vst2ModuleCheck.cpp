/*
 * Runs a VST2 module through a host's sequence without opening its editor: entry points, the
 * effect's fixed fields, its texts and abilities, then audio. The processing part plays a test
 * signal in blocks and compares each output sample with what the signal expects. Vst2Effect owns
 * the effect and closes it when run() returns, while the one made by the older entry has to be
 * closed by hand.
 */
#include "Vst2ModuleCheck.h"

#include "ClampTestSignal.h"
#include "Vst2Effect.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
constexpr float kSampleRateHz = 48000.0f;
constexpr int kBlockSize = 512;

// The effect writes through the pointer into a zeroed buffer, so an opcode it ignores gives an
// empty text. The last byte is forced to zero to end a text that fills the buffer.
std::string readText (const Vst2Effect& effect, int opcode)
{
    char text[256] = {};
    effect.dispatch (opcode, 0, 0, text);
    text[sizeof (text) - 1] = 0;
    return text;
}
} // namespace

Vst2ModuleCheck::Vst2ModuleCheck (CheckList& checksToUse)
    : checks (checksToUse)
{
}

void Vst2ModuleCheck::run (const std::wstring& modulePath)
{
    const Vst2Effect loaded (modulePath, checks);
    auto* effect = loaded.get();

    if (effect == nullptr)
        return;

    // The older entry gives an effect of its own, closed again at once.
    const auto oldMain = loaded.getModule().getFunction<Vst2Effect::EntryFunction> ("main");

    if (checks.expect (oldMain != nullptr, "main is exported"))
    {
        auto* oldEffect = oldMain (Vst2Effect::hostCallback);

        // This effect has no Vst2Effect around it, so its own dispatcher gets the effClose
        // directly.
        if (checks.expect (oldEffect != nullptr && oldEffect->magic == kEffectMagic, "main returns an effect"))
            oldEffect->dispatcher (oldEffect, effClose, 0, 0, nullptr, 0.0f);
    }

    checks.expectNumber (effect->uniqueID, 0x44377A77, "unique ID (\"D7zw\")");
    checks.expectNumber (effect->version, 0x10000, "version");
    checks.expectNumber (effect->numInputs, 2, "inputs");
    checks.expectNumber (effect->numOutputs, 2, "outputs");
    checks.expectNumber (effect->numPrograms, 1, "programs");
    checks.expectNumber (effect->numParams, 0, "parameters");
    checks.expect ((effect->flags & effFlagsHasEditor) != 0, "it has an editor");
    checks.expect ((effect->flags & effFlagsCanReplacing) != 0, "it processes replacing");
    checks.expect ((effect->flags & effFlagsIsSynth) == 0, "it is not an instrument");

    loaded.dispatch (effOpen);
    checks.expectText (readText (loaded, effGetEffectName), "Quorlix Dravlin", "effect name");
    checks.expectText (readText (loaded, effGetProductString), "Quorlix Dravlin", "product string");
    checks.expectText (readText (loaded, effGetVendorString), "Quorlix", "vendor string");
    checks.expectNumber (loaded.dispatch (effGetVendorVersion), 0x10000, "vendor version");
    checks.expectNumber (loaded.dispatch (effGetPlugCategory), kPlugCategAnalysis, "category (analysis)");

    // Only an answer of 1 claims an ability; 0 (don't know) and -1 (no) both pass. The cast is
    // needed because the dispatcher takes a plain void pointer.
    for (const char* midi :
         { "receiveVstMidiEvent", "receiveVstEvents", "sendVstMidiEvent", "sendVstEvents" })
        checks.expect (loaded.dispatch (effCanDo, 0, 0, const_cast<char*> (midi)) != 1,
                       std::string ("it does not claim \"") + midi + "\"");

    // The rate matches the one the signal is built with below, and both settings precede the
    // switch to on.
    loaded.dispatch (effSetSampleRate, 0, 0, nullptr, kSampleRateHz);
    loaded.dispatch (effSetBlockSize, 0, kBlockSize);
    loaded.dispatch (effMainsChanged, 0, 1);

    const ClampTestSignal signal (kSampleRateHz);
    std::vector<float> in[2], out[2];
    int mismatches = 0;

    // The last block takes what is left: 1300 samples would go out as 512, 512 and 276.
    for (int start = 0; start < signal.getNumSamples(); start += kBlockSize)
    {
        const auto numSamples = std::min (kBlockSize, signal.getNumSamples() - start);
        float* inputs[2];
        float* outputs[2];

        for (int channel = 0; channel < 2; ++channel)
        {
            in[channel].assign (signal.getInput (channel) + start,
                                signal.getInput (channel) + start + numSamples);
            // Filled with a conspicuous value rather than 0, so that samples the effect leaves
            // unwritten stand out and are not taken for silence.
            out[channel].assign ((size_t) numSamples, 12345.0f);
            inputs[channel] = in[channel].data();
            outputs[channel] = out[channel].data();
        }

        effect->processReplacing (effect, inputs, outputs, numSamples);

        // The index start + i turns a place in the block into one in the whole signal. The counter
        // rises only on a mismatch, so all of them are counted but only the first five are
        // printed.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                if (! signal.matches (channel, start + i, out[channel][(size_t) i]) && mismatches++ < 5)
                    std::printf ("  sample %d, channel %d: in %g, out %g, expected %g\n",
                                 start + i,
                                 channel,
                                 (double) signal.getInput (channel)[start + i],
                                 (double) out[channel][(size_t) i],
                                 (double) signal.getExpected (channel, start + i));
    }

    checks.expectNumber (mismatches,
                         0,
                         "output samples that are not the clamped input ("
                             + std::to_string (signal.getNumSamples())
                             + " per channel, a sine then values out of range)");

    // Switched off before loaded goes out of scope and sends effClose.
    loaded.dispatch (effMainsChanged, 0, 0);
}
