#pragma once

#include <juce_core/juce_core.h>

/**
    The command line of dravlin-render:

        dravlin-render [INPUT] -o OUT.png [--mode spectrum|low|high|amplitude|all] [--size WxH]

    parse() checks everything that can be checked without touching a file; a bad line leaves a
    one-sentence error and no other field to rely on.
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

    /** Where the picture of a mode goes: OUT.png, or OUT-<mode>.png when every mode is rendered. */
    juce::File outputFor (int mode) const;

    juce::String error;     // empty when the line is good
    bool helpAsked = false; // --help or -h: print usage(), render nothing

    bool useDemo = true;
    juce::File input;
    juce::File output;
    juce::Array<int> modes;    // Dravlin::DisplayMode values, in button order for "all"
    bool everyMode = false;    // --mode all
    int width = kDefaultWidth; // as asked; the editor's limits apply later
    int height = kDefaultHeight;
};
