/*
 * Compares what a module's factory reports with a table of expected classes, then plays a test
 * signal through the processor and counts the samples that come back wrong. A failed expectation
 * is recorded and the run goes on, except where the next step needs an interface that is not
 * there. Both halves borrow the factory from the module held in run, and release the interfaces
 * they obtain before that module is left.
 */
#include "Vst3ModuleCheck.h"

#include "AsciiText.h"
#include "ClampTestSignal.h"
#include "Released.h"
#include "Vst3Module.h"
#include "Vst3StereoBlock.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr double kSampleRateHz = 48000.0;
constexpr int kBlockSize = 512;
constexpr uint32 kManufacturerCode = 0x5A656E71; // "Zenq"
constexpr uint32 kPluginCode = 0x44377A77;       // "D7zw"

// The values that differ from class to class; those that all classes share are written out in
// checkFactory. Rows stand in the factory's index order, and checkProcessing takes the component's
// ID from row 0, so the processor must stay first.
struct ExpectedClass
{
    const char* category;
    uint32 secondWord;
    const char* subCategories;
};

// JUCE's standard class IDs: 0xABCDEF01, a word per class, then the two four-character codes.
const ExpectedClass kExpectedClasses[] = {
    { "Audio Module Class", 0x9182FAEB, "Fx|Analyzer" },
    { "Component Controller Class", 0x1234ABCD, "Fx|Analyzer" },
    // JUCE's compatibility class, through which a plug-in names older ones it replaces (none here).
    { "Plugin Compatibility Class", 0xC0DEF00D, "" },
};

// The VST3 SDK the module is built with, as each class reports it.
constexpr const char* kSdkVersion = "VST 3.7.12";

// Turns an ID into text, so that a mismatch can be read in the report. toString writes 32
// hexadecimal digits and a terminator, which fit in the 40 characters.
std::string idText (const FUID& id)
{
    char8 text[40] = {};
    id.toString (text);
    return text;
}

} // namespace

Vst3ModuleCheck::Vst3ModuleCheck (CheckList& checksToUse)
    : checks (checksToUse)
{
}

void Vst3ModuleCheck::run (const std::wstring& modulePath)
{
    // Must outlive both checks: its destructor releases the factory and calls ExitDll, after which
    // no interface of the module may be used.
    const Vst3Module module (modulePath, checks);

    if (auto* factory = module.getFactory())
    {
        checkFactory (*factory);
        checkProcessing (*factory);
    }
}

void Vst3ModuleCheck::checkFactory (IPluginFactory& factory)
{
    PFactoryInfo info;
    checks.expect (factory.getFactoryInfo (&info) == kResultOk, "the factory information reads");
    checks.expectText (info.vendor, "Quorlix", "factory vendor");
    checks.expectText (info.url, "https://quorlix.example", "factory web address");
    checks.expectText (info.email, "", "factory e-mail");
    checks.expectNumber (info.flags, PFactoryInfo::kUnicode, "factory flags (Unicode class information)");

    // Taken from the table, so a new row also raises the expected count.
    const auto numExpected = (int) (sizeof (kExpectedClasses) / sizeof (kExpectedClasses[0]));
    checks.expectNumber (factory.countClasses(), numExpected, "number of classes");

    // The vendor, version, sub-categories, SDK version and class flags of a class are only in
    // PClassInfo2, which the plain IPluginFactory cannot give.
    IPluginFactory2* factory2 = nullptr;
    factory.queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));
    // Takes over the reference that queryInterface counted, so each way out of the method releases
    // it.
    Released<IPluginFactory2> releaseFactory2{ factory2 };

    if (! checks.expect (factory2 != nullptr, "the factory offers IPluginFactory2"))
        return;

    // The smaller count is the limit, so neither the table nor the factory is read past its end. A
    // factory with two classes is compared for indices 0 and 1, and the missing third already
    // shows in the count above.
    for (int index = 0; index < std::min (numExpected, (int) factory.countClasses()); ++index)
    {
        const auto& expected = kExpectedClasses[index];
        const auto prefix = "class " + std::to_string (index) + " ";
        PClassInfo2 info;

        // A class that cannot be read is skipped, as its info holds nothing to compare, and the
        // classes after it are still checked.
        if (! checks.expect (factory2->getClassInfo2 (index, &info) == kResultOk, prefix + "reads"))
            continue;

        const FUID expectedId (0xABCDEF01, expected.secondWord, kManufacturerCode, kPluginCode);
        checks.expectText (idText (FUID::fromTUID (info.cid)), idText (expectedId), prefix + "ID");
        checks.expectText (info.category, expected.category, prefix + "category");
        checks.expectText (info.name, "Quorlix Dravlin", prefix + "name");
        checks.expectText (info.vendor, "Quorlix", prefix + "vendor");
        checks.expectText (info.version, "1.0.0", prefix + "version");
        checks.expectText (info.subCategories, expected.subCategories, prefix + "sub-categories");
        checks.expectText (info.sdkVersion, kSdkVersion, prefix + "SDK version");
        checks.expectNumber (info.cardinality, PClassInfo::kManyInstances, prefix + "cardinality");
        checks.expectNumber (info.classFlags, 0, prefix + "class flags");
    }
}

// Takes the processor through its whole life: initialise, look at the buses, set up, activate,
// play, deactivate, terminate. Once the component is initialised there is no early return, so
// terminate is reached whatever fails in between.
void Vst3ModuleCheck::checkProcessing (IPluginFactory& factory)
{
    const FUID componentId (0xABCDEF01, kExpectedClasses[0].secondWord, kManufacturerCode, kPluginCode);
    TUID cid;
    componentId.toTUID (cid);

    Vst::IComponent* component = nullptr;
    factory.createInstance (cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    Released<Vst::IComponent> releaseComponent{ component };

    if (! checks.expect (component != nullptr, "the factory creates the processor component"))
        return;

    if (! checks.expect (component->initialize (nullptr) == kResultOk, "the component initialises"))
        return;

    const struct
    {
        Vst::BusDirection direction;
        const char* name;
    } buses[] = { { Vst::kInput, "Input" }, { Vst::kOutput, "Output" } };

    for (const auto& bus : buses)
    {
        checks.expectNumber (component->getBusCount (Vst::kAudio, bus.direction),
                             1,
                             std::string ("number of ") + bus.name + " buses");
        Vst::BusInfo info{};

        if (component->getBusInfo (Vst::kAudio, bus.direction, 0, info) == kResultOk)
        {
            // VST3 names are UTF-16, so this one is converted before it is compared with the plain
            // string.
            checks.expectText (asciiText (info.name),
                               bus.name,
                               std::string ("name of the ") + bus.name + " bus");
            checks.expectNumber (info.channelCount, 2, std::string ("channels of the ") + bus.name + " bus");
        }
    }

    Vst::IAudioProcessor* processor = nullptr;
    component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    Released<Vst::IAudioProcessor> releaseProcessor{ processor };

    // A branch and not a return, so that a component without this interface is still terminated
    // below.
    if (checks.expect (processor != nullptr, "the component is an audio processor"))
    {
        Vst::SpeakerArrangement input = Vst::SpeakerArr::kStereo, output = Vst::SpeakerArr::kStereo;
        checks.expect (processor->setBusArrangements (&input, 1, &output, 1) == kResultTrue,
                       "the processor takes stereo in and out");

        // Arrangement and setup must be settled before setActive. The setup also promises the
        // processor that no block will exceed kBlockSize samples, which the loop below keeps to.
        Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, kBlockSize, kSampleRateHz };
        checks.expect (processor->setupProcessing (setup) == kResultOk,
                       "the processor takes 48 kHz, 512-sample blocks");

        // A host switches on the buses it feeds; JUCE's wrapper leaves the others' outputs silent.
        for (const auto& bus : buses)
            checks.expect (component->activateBus (Vst::kAudio, bus.direction, 0, true) == kResultOk,
                           std::string ("the ") + bus.name + " bus activates");

        checks.expect (component->setActive (true) == kResultOk, "the component activates");
        processor->setProcessing (true);

        const ClampTestSignal signal (kSampleRateHz);
        Vst3StereoBlock block (kBlockSize);
        int mismatches = 0, processFailures = 0;

        for (int start = 0; start < signal.getNumSamples(); start += kBlockSize)
        {
            // The last block may be shorter. A signal of 1200 samples, for example, would go out
            // as 512, 512 and 176.
            const auto numSamples = std::min (kBlockSize, signal.getNumSamples() - start);

            for (int channel = 0; channel < 2; ++channel)
            {
                std::copy (signal.getInput (channel) + start,
                           signal.getInput (channel) + start + numSamples,
                           block.getInput (channel));
                // Marks the output before each block. Without this, samples that the processor
                // leaves unwritten would still hold the preceding block's output and could pass
                // for real ones.
                std::fill (block.getOutput (channel), block.getOutput (channel) + numSamples, 12345.0f);
            }

            // A refused block is counted and its output is still compared, so it can add to both
            // totals.
            if (block.process (*processor, numSamples) != kResultOk)
                ++processFailures;

            // The order of the two conditions matters: mismatches goes up only when a sample is
            // wrong, and since the old value is tested, the first five are printed while the count
            // runs on to the full total.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    if (! signal.matches (channel, start + i, block.getOutput (channel)[i])
                        && mismatches++ < 5)
                        std::printf ("  sample %d, channel %d: in %g, out %g, expected %g\n",
                                     start + i,
                                     channel,
                                     (double) signal.getInput (channel)[start + i],
                                     (double) block.getOutput (channel)[i],
                                     (double) signal.getExpected (channel, start + i));
        }

        checks.expectNumber (processFailures, 0, "blocks the processor refused");
        checks.expectNumber (mismatches,
                             0,
                             "output samples that are not the clamped input ("
                                 + std::to_string (signal.getNumSamples())
                                 + " per channel, a sine then values out of range)");

        // The reverse of the start: processing stops before the component is deactivated, and both
        // come before terminate.
        processor->setProcessing (false);
        checks.expect (component->setActive (false) == kResultOk, "the component deactivates");
    }

    checks.expect (component->terminate() == kResultOk, "the component terminates");
}
