#pragma once

#include <juce_core/juce_core.h>

/**
    The command line of dravlin-render:

        dravlin-render [INPUT...] [-o OUT.png|FOLDER] [--report FILE|FOLDER|-]
                       [--mode spectrum|low|high|amplitude|all] [--size WxH]
                       [--start SECONDS] [--duration SECONDS] [-j N]
        dravlin-render --help | --version

    parse() checks the whole line, and that the folders it names exist; a bad line leaves a
    one-sentence error and no other field to rely on. Whether the files themselves can be read
    and written is found out input by input.
*/
class RenderOptions
{
public:
    static constexpr int kDefaultWidth = 700;
    static constexpr int kDefaultHeight = 450;

    /** Reads the arguments after the program's name. */
    static RenderOptions parse (const juce::StringArray& arguments);

    /** The usage text printed for --help and after a bad command line. */
    static juce::String usage();

    /** The option's name of a Dravlin::DisplayMode, as --mode takes it and as "all" names files. */
    static juce::String modeName (int mode);

    /** The inputs to render: the files given, or one empty File standing for the built-in demo. */
    juce::Array<juce::File> inputsToRender() const;

    /**
        Where the picture of an input (one of inputsToRender()) in a mode goes: OUT.png, or
        FOLDER/NAME.png after the input's name; with --mode all, -<mode> before the ".png".
        A File() when no picture is asked for.
    */
    juce::File pictureFor (const juce::File& input, int mode) const;

    /** Where the report of an input goes: FILE, or FOLDER/NAME.json; a File() for none or "-". */
    juce::File reportFor (const juce::File& input) const;

    /**
        The samples to play of an input of this rate and length: from --start, for --duration or
        to the end. Returns false and sets error when --start is at or beyond the end.
    */
    bool partOf (double sampleRate,
                 juce::int64 lengthInSamples,
                 juce::Range<juce::int64>& part,
                 juce::String& error) const;

    juce::String error;        // empty when the line is good
    bool helpAsked = false;    // --help or -h: print usage(), render nothing
    bool versionAsked = false; // --version: print the version, render nothing

    juce::Array<juce::File> inputs; // empty: the built-in demo
    juce::File output;              // with outputIsFolder, the folder of every picture
    bool hasOutput = false;
    bool outputIsFolder = false;
    juce::File report; // with reportIsFolder, the folder of every report
    bool hasReport = false;
    bool reportIsFolder = false;
    bool reportToStdout = false; // --report -
    juce::Array<int> modes;      // Dravlin::DisplayMode values, in button order for "all"
    bool everyMode = false;      // --mode all
    int width = kDefaultWidth;   // as asked; the editor's limits apply later
    int height = kDefaultHeight;
    double startSeconds = 0.0;
    double durationSeconds = 0.0; // 0: to the end
    int jobs = 0;                 // inputs rendered side by side; 0: as many as the machine has cores

private:
    /** The name an input's files take in a folder: its name without the extension. */
    static juce::String baseNameOf (const juce::File& input);

    /** Checks that no two outputs, and no output and an input, are the same file. */
    juce::String findClash() const;
};
