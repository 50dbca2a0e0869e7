#pragma once

#include <juce_core/juce_core.h>

/**
    The standalone program's command line:

        "Quorlix Dravlin" [--jack] [--jack-input PORT [--jack-input PORT]]
                          [--readings FILE [--readings-after SECONDS]]

    Without options the program starts as before, on the audio device chosen last. parse()
    checks what can be checked without a server or a file; a bad line leaves a one-sentence error
    and no other field to rely on.
*/
class StandaloneOptions
{
public:
    /** The longest a --readings run may take; beyond it the wait would look like a hang. */
    static constexpr double kMaxReadingsAfterSeconds = 3600.0;
    static constexpr double kDefaultReadingsAfterSeconds = 5.0;

    /** Reads the arguments after the program's name. */
    static StandaloneOptions parse (const juce::StringArray& arguments);

    /** The usage text printed for --help and after a bad command line. */
    static juce::String usage();

    juce::String error;     // empty when the line is good
    bool helpAsked = false; // --help or -h: print usage() and quit

    /** --jack, or implied by --jack-input: run as a JACK client. */
    bool useJack = false;
    /** Output ports for in_1 and in_2; one port feeds both. */
    juce::StringArray jackInputs;

    /** --readings: where the panel's readings go before the program quits; none when empty. */
    juce::File readingsFile;
    /** --readings-after: seconds from the window's opening to the readings. */
    double readingsAfterSeconds = kDefaultReadingsAfterSeconds;
};
