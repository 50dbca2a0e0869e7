#pragma once

#include "standalone/StandaloneOptions.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>
#include <optional>

class JackAudioDevice;

/**
    The standalone program: JUCE's standalone window and player around the processor, as JUCE's
    own application class makes them, plus what running on Linux's audio servers needs:

    - "JACK" among the audio device types (JackAudioDeviceType), the program being a client with
      two inputs and two outputs; ALSA stays the default where no JACK was chosen;
    - the command line of StandaloneOptions: --jack, --jack-input, --readings;
    - a watch on the JACK server: when it goes away the window stays, its title and a message say
      that the audio stopped, and another device can be chosen in the settings.

    Threads: [message thread] everything.
*/
class StandaloneApp : public juce::JUCEApplication, private juce::Timer
{
public:
    /** How often the server watch and the readings' clock look, in milliseconds. */
    static constexpr int kWatchIntervalMs = 100;

    StandaloneApp();
    ~StandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    /** Says what went wrong on stderr and quits with the exit code. */
    void fail (const juce::String& message, int exitCode);

    /** Switches the player to JACK and connects the inputs; returns what went wrong. */
    juce::String startJack (const StandaloneOptions& options);

    /** Reopens the saved audio setup when it was JACK, which did not exist when it was first read. */
    void restoreSavedJackSetup();

    void timerCallback() override;
    void reportServerGone (JackAudioDevice& device);

    /** The panel's readings and the device's state, one "name: value" a line. */
    juce::String describeReadings() const;
    bool writeReadings() const;

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    juce::File readingsFile;
    double readingsDueMs = 0.0;
    juce::String stoppedMessage; // why the audio stopped; empty while it runs
    std::unique_ptr<juce::AlertWindow> stoppedNotice;
    std::optional<bool> savedInputMute; // the player's input mute before --jack lifted it

    JUCE_DECLARE_NON_COPYABLE (StandaloneApp)
};
