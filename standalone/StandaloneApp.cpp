#include "standalone/StandaloneApp.h"

#include "processor/QuorlixDravlinAudioProcessor.h"
#include "standalone/JackAudioDevice.h"
#include "standalone/JackAudioDeviceType.h"
#include "standalone/JackLibrary.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
constexpr int kExitBadCommandLine = 2;
constexpr int kExitFailed = 1;

const juce::String kProgramName = JucePlugin_Name;

void say (const juce::String& message)
{
    std::fprintf (stderr, "%s: %s\n", kProgramName.toRawUTF8(), message.toRawUTF8());
}

/** Why a file cannot take the readings; empty when it can. */
juce::String checkWritable (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
        return "cannot write " + path + ": it is a folder";

    if (! file.getParentDirectory().isDirectory())
        return "cannot write " + path + ": no folder " + file.getParentDirectory().getFullPathName();

    if (file.exists() ? ! file.hasWriteAccess() : ! file.getParentDirectory().hasWriteAccess())
        return "cannot write " + path + ": permission denied";

    return {};
}
} // namespace

StandaloneApp::StandaloneApp()
{
    // Where JUCE's own standalone application keeps its settings, so that they carry over.
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

StandaloneApp::~StandaloneApp() = default;

const juce::String StandaloneApp::getApplicationName() { return kProgramName; }
const juce::String StandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }
bool StandaloneApp::moreThanOneInstanceAllowed() { return true; }
void StandaloneApp::anotherInstanceStarted (const juce::String&) {}

void StandaloneApp::fail (const juce::String& message, int exitCode)
{
    say (message);
    setApplicationReturnValue (exitCode);
    quit();
}

void StandaloneApp::initialise (const juce::String&)
{
    const auto options = StandaloneOptions::parse (getCommandLineParameterArray());

    if (options.helpAsked)
    {
        std::fputs (StandaloneOptions::usage().toRawUTF8(), stdout);
        quit();
        return;
    }

    if (options.error.isNotEmpty())
        return fail (options.error + " (see --help)", kExitBadCommandLine);

    if (options.readingsFile != juce::File())
    {
        if (const auto error = checkWritable (options.readingsFile); error.isNotEmpty())
            return fail (error, kExitBadCommandLine);
    }

    if (options.useJack && ! JackLibrary::get().isLoaded())
        return fail ("JACK is not available: " + JackLibrary::get().getLoadError()
                         + "; install libjack-jackd2-0, or pipewire-jack where PipeWire runs",
                     kExitFailed);

    mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings(),
        false);

    // The window's player has opened the saved (or the default) device of JUCE's own types by
    // now; JACK joins them here, scanned, as the manager scans only the types it made itself.
    auto jackType = std::make_unique<JackAudioDeviceType> (kProgramName);
    jackType->scanForDevices();
    mainWindow->getDeviceManager().addAudioDeviceType (std::move (jackType));

    if (options.useJack)
    {
        if (const auto error = startJack (options); error.isNotEmpty())
            return fail (error, kExitFailed);
    }
    else
    {
        restoreSavedJackSetup();
    }

    mainWindow->setVisible (true);

    if (options.readingsFile != juce::File())
    {
        readingsFile = options.readingsFile;
        readingsDueMs = juce::Time::getMillisecondCounterHiRes() + options.readingsAfterSeconds * 1000.0;
    }

    startTimer (kWatchIntervalMs);
}

juce::String StandaloneApp::startJack (const StandaloneOptions& options)
{
    auto& deviceManager = mainWindow->getDeviceManager();

    // Closed first: switching types with a device open pauses for a second and a half. Not as
    // the chosen device: the command line is for this run, the saved settings stay as they were.
    deviceManager.closeAudioDevice();
    deviceManager.setCurrentAudioDeviceType ("JACK", false);

    // Again, explicitly, to hear why it failed if it did (the switch above keeps that to itself).
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = setup.inputDeviceName = JackAudioDeviceType::serverName();
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = true;

    if (const auto error = deviceManager.setAudioDeviceSetup (setup, false); error.isNotEmpty())
        return error;

    auto* device = dynamic_cast<JackAudioDevice*> (deviceManager.getCurrentAudioDevice());

    if (device == nullptr)
        return "the JACK device did not open";

    // The player mutes the input by default against a loop from speakers to microphone; the
    // JACK client's outputs go nowhere until someone connects them, so it listens at once. The
    // saved choice is put back on quitting.
    auto& muted = mainWindow->pluginHolder->getMuteInputValue();
    savedInputMute = (bool) muted.getValue();
    muted.setValue (false);

    if (! options.jackInputs.isEmpty())
        return device->connectInputs (options.jackInputs);

    return {};
}

void StandaloneApp::restoreSavedJackSetup()
{
    auto* settings = appProperties.getUserSettings();
    const auto saved = settings != nullptr ? settings->getXmlValue ("audioSetup") : nullptr;

    if (saved == nullptr || saved->getStringAttribute ("deviceType") != "JACK")
        return;

    mainWindow->getDeviceManager().closeAudioDevice();
    mainWindow->pluginHolder->reloadAudioDeviceState (true, {}, nullptr);
}

void StandaloneApp::shutdown()
{
    stopTimer();
    stoppedNotice = nullptr;

    // The window's player saves its settings as it goes.
    if (mainWindow != nullptr && savedInputMute.has_value())
        mainWindow->pluginHolder->getMuteInputValue().setValue (*savedInputMute);

    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }

    quit();
}

void StandaloneApp::timerCallback()
{
    if (mainWindow == nullptr)
        return;

    auto& deviceManager = mainWindow->getDeviceManager();

    if (auto* device = dynamic_cast<JackAudioDevice*> (deviceManager.getCurrentAudioDevice()))
        if (device->hasServerGone())
            reportServerGone (*device);

    if (readingsFile != juce::File() && juce::Time::getMillisecondCounterHiRes() >= readingsDueMs)
    {
        stopTimer();
        setApplicationReturnValue (writeReadings() ? 0 : kExitFailed);
        quit();
    }
}

void StandaloneApp::reportServerGone (JackAudioDevice& device)
{
    const auto reason = device.getServerGoneReason();
    stoppedMessage =
        "the JACK server went away" + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String());
    say ("audio stopped: " + stoppedMessage);

    // The device is dead; closing it lets the settings offer the other devices. The setup saved
    // on quitting stays JACK, for when the server is back.
    mainWindow->getDeviceManager().closeAudioDevice();
    mainWindow->setName (kProgramName + " - audio stopped: the JACK server went away");

    stoppedNotice = std::make_unique<juce::AlertWindow> (
        "Audio stopped",
        "The JACK server went away, so the analyser hears nothing. Start the server again and choose "
        "JACK, or choose another device, in Options > Audio/MIDI Settings.",
        juce::MessageBoxIconType::WarningIcon,
        mainWindow.get());
    stoppedNotice->addButton ("OK", 1);
    stoppedNotice->enterModalState (
        true,
        juce::ModalCallbackFunction::create ([this] (int) { stoppedNotice = nullptr; }));
}

juce::String StandaloneApp::describeReadings() const
{
    juce::StringArray lines;
    const auto add = [&lines] (const juce::String& name, const juce::String& value)
    { lines.add (name + ": " + value); };

    auto& deviceManager = mainWindow->getDeviceManager();
    auto* device = deviceManager.getCurrentAudioDevice();
    auto* jackDevice = dynamic_cast<JackAudioDevice*> (device);

    add ("device-type", deviceManager.getCurrentAudioDeviceType());
    add ("device-state", device != nullptr && device->isOpen() ? "running" : "stopped");

    if (stoppedMessage.isNotEmpty())
        add ("device-message", stoppedMessage);

    if (device != nullptr)
    {
        add ("device-name", device->getName());
        add ("sample-rate", juce::String (device->getCurrentSampleRate(), 0));
        add ("block-size", juce::String (device->getCurrentBufferSizeSamples()));
    }

    if (jackDevice != nullptr)
        add ("jack-client", jackDevice->getClientName());

    if (auto* processor = dynamic_cast<QuorlixDravlinAudioProcessor*> (mainWindow->getAudioProcessor()))
    {
        const auto& panel = processor->meterPanel;
        add ("main-held-peak-db", juce::String (panel.mainMeter.heldPeakDb, 2));

        // The display bin the spectrum is highest in; the first of equals.
        const auto& bins = panel.spectrumView.bins;
        const auto highest =
            (size_t) std::distance (bins.begin(), std::max_element (bins.begin(), bins.end()));

        if (panel.spectrumView.prepared && bins[highest] > 0.0f)
            add ("spectrum-peak-hz", juce::String (panel.spectrumView.getBinSpans()[highest].frequencyHz, 1));
    }

    return lines.joinIntoString ("\n") + "\n";
}

bool StandaloneApp::writeReadings() const
{
    // Written beside the target and renamed when complete: no partial file is left behind.
    juce::TemporaryFile temporary (readingsFile, juce::TemporaryFile::useHiddenFile);

    if (! temporary.getFile().replaceWithText (describeReadings(), false, false, "\n")
        || ! temporary.overwriteTargetFileWithTemporary())
    {
        say ("cannot write " + readingsFile.getFullPathName());
        return false;
    }

    return true;
}

// JUCE's standalone wrapper builds this application instead of its own
// (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneApp(); }
