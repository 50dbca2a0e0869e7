/*
 * Turns the arguments of a render command line into a checked RenderOptions, then answers from it
 * which samples to play and where each picture and report goes. The parsing loop stores one option
 * at a time and stops at the first error. Rules that depend on the number of inputs, such as
 * whether an output must be a folder, wait until the loop has ended. The resulting folder flags
 * steer the path methods, which the closing check for clashing outputs also uses, so it predicts
 * the same paths a caller gets later.
 */
#include "RenderOptions.h"

#include "panel/Dravlin.h"
#include "tools/CommandLineArguments.h"

#include <cmath>

namespace
{
// Indexed by mode number, so the order must follow Dravlin's modes. The same words are matched
// against --mode and put into file names.
const char* const kModeNames[Dravlin::kNumModes] = { "spectrum", "low", "high", "amplitude" };

// More digits than this cannot be a size the editor takes, and would overflow an int.
constexpr int kMaxSizeDigits = 6;

// Splits at the first x of either case, so "700X450" gives 700 and 450, while "7x4x5" fails
// because "4x5" is not all digits. A zero such as "0x450" is refused only after width and height
// have been overwritten, so callers must not use them after false.
bool parseSize (const juce::String& text, int& width, int& height)
{
    const auto lower = text.toLowerCase();
    const auto x = lower.indexOfChar ('x');

    // Covers both a missing x (-1) and a missing width, as in "x450" (0).
    if (x <= 0)
        return false;

    const auto w = lower.substring (0, x);
    const auto h = lower.substring (x + 1);

    // The length is tested before any conversion, so the largest number converted is 999999.
    for (const auto& part : { w, h })
        if (part.isEmpty() || part.length() > kMaxSizeDigits || ! part.containsOnly ("0123456789"))
            return false;

    width = w.getIntValue();
    height = h.getIntValue();
    return width > 0 && height > 0;
}

// Enough for any time a file can hold, short of numbers that lose their meaning as doubles.
constexpr int kMaxSecondsCharacters = 15;

/** Plain decimal seconds, "90" or "12.5": no sign, exponent or unit. */
bool parseSeconds (const juce::String& text, double& seconds)
{
    // Differing first and last dots mean there are two or more, as in "1.2.3". Forms such as ".5"
    // and "5." pass. With no minus sign allowed, a parsed time is never negative.
    if (text.isEmpty() || text == "." || text.length() > kMaxSecondsCharacters
        || ! text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.'))
        return false;

    seconds = text.getDoubleValue();
    return std::isfinite (seconds);
}

// More inputs at a time than any machine has cores, and short of an int's overflow.
constexpr int kMaxJobsDigits = 4;

/** A whole number of jobs, at least 1: digits only. */
bool parseJobs (const juce::String& text, int& jobs)
{
    if (text.isEmpty() || text.length() > kMaxJobsDigits || ! text.containsOnly ("0123456789"))
        return false;

    jobs = text.getIntValue();
    // "0" is refused because a jobs value of 0 already stands for one per core.
    return jobs >= 1;
}

/** Where a folder the line names is missing or is not a folder, says so; empty when it is one. */
juce::String notAFolder (const juce::File& folder)
{
    return folder.isDirectory() ? juce::String()
           : folder.exists()    ? folder.getFullPathName() + " is not a folder"
                                : "no such folder: " + folder.getFullPathName();
}
} // namespace

juce::String RenderOptions::usage()
{
    return "usage: dravlin-render [INPUT...] [-o OUT.png|FOLDER] [--report FILE|FOLDER|-]\n"
           "                      [--mode spectrum|low|high|amplitude|all] [--size WxH]\n"
           "                      [--start SECONDS] [--duration SECONDS]\n"
           "  INPUT       audio files, the format found from the content (WAV, AIFF, FLAC, Ogg Vorbis,\n"
           "              Opus, MP3, ...); without any, a built-in demo signal\n"
           "  -o          the PNG to write, or a folder for one NAME.png per input (needed for several);\n"
           "              with --mode all, OUT-spectrum.png, OUT-low.png, ...\n"
           "  --report    what the panel measured, as JSON: a file, a folder for one NAME.json per\n"
           "              input, or - for standard output; -o is then optional\n"
           "  --mode      the view whose button is clicked before the audio starts (default spectrum)\n"
           "  --size      the editor's size in pixels (default 700x450, at least 300x200, at most "
           "8192x8192)\n"
           "  --start     where to start playing, in seconds (default 0)\n"
           "  --duration  how long to play, in seconds (default: to the end); the picture is the\n"
           "              editor at the end of what was played\n"
           "  -j, --jobs  how many inputs to render side by side (default: one per core); the\n"
           "              pictures and reports are the same whatever the number\n"
           "  --version   the program's version\n";
}

juce::String RenderOptions::modeName (int mode)
{
    // An unknown mode gives an empty string instead of reading outside the table.
    return juce::isPositiveAndBelow (mode, Dravlin::kNumModes) ? kModeNames[mode] : "";
}

juce::Array<juce::File> RenderOptions::inputsToRender() const
{
    // Never empty, so loops over the result run once for the demo as well.
    return inputs.isEmpty() ? juce::Array<juce::File>{ juce::File() } : inputs;
}

juce::String RenderOptions::baseNameOf (const juce::File& input)
{
    if (input == juce::File())
        return "demo";

    // Inputs that differ only in folder or extension get the same name here: song.wav and
    // song.flac both become "song". findClash() turns that into an error when their outputs share
    // a folder.
    const auto name = input.getFileNameWithoutExtension();
    return name.isNotEmpty() ? name : input.getFileName();
}

juce::File RenderOptions::pictureFor (const juce::File& input, int mode) const
{
    if (! hasOutput)
        return {};

    // Without --mode all there is one picture per input, so the name carries no mode and the mode
    // argument has no effect.
    const auto suffix = everyMode ? "-" + modeName (mode) : juce::String();

    if (outputIsFolder)
        return output.getChildFile (baseNameOf (input) + suffix + ".png");

    if (! everyMode)
        return output;

    // out.png becomes out-low.png in the same folder, with the extension kept as typed.
    return output.getSiblingFile (output.getFileNameWithoutExtension() + suffix + output.getFileExtension());
}

juce::File RenderOptions::reportFor (const juce::File& input) const
{
    // Standard output has no path, so it gives the same empty File as no report at all.
    if (! hasReport || reportToStdout)
        return {};

    return reportIsFolder ? report.getChildFile (baseNameOf (input) + ".json") : report;
}

// The range excludes its end. At 44100 Hz, a start of 1.5 s and a duration of 0.5 s give 66150 to
// 88200. On failure only the message is set and part stays as it was.
bool RenderOptions::partOf (double sampleRate,
                            juce::int64 lengthInSamples,
                            juce::Range<juce::int64>& part,
                            juce::String& message) const
{
    jassert (sampleRate > 0.0 && lengthInSamples > 0);

    // In doubles first: a start far beyond any file would overflow a sample count.
    const auto first = std::round (startSeconds * sampleRate);

    if (first >= (double) lengthInSamples)
    {
        message = "--start " + juce::String (startSeconds) + " s is at or after its end ("
                  + juce::String ((double) lengthInSamples / sampleRate, 2) + " s)";
        return false;
    }

    const auto start = (juce::int64) first;
    auto end = lengthInSamples;

    // A duration shorter than a sample still plays one.
    if (durationSeconds > 0.0)
    {
        // At 44100 Hz, 0.00001 s is 0.441 samples, which rounds to 0 and is raised to 1.
        const auto wanted = juce::jmax (1.0, std::round (durationSeconds * sampleRate));

        // Compared as doubles, before the cast, so an enormous duration just leaves the end at the
        // end of the input.
        if (wanted < (double) (lengthInSamples - start))
            end = start + (juce::int64) wanted;
    }

    part = { start, end };
    return true;
}

// Compares the paths every input and mode would produce, before anything is rendered. The list of
// written files spans all inputs, so it also catches one input named twice when its outputs go
// into a folder.
juce::String RenderOptions::findClash() const
{
    juce::Array<juce::File> written;

    for (const auto& input : inputsToRender())
    {
        juce::Array<juce::File> files;

        if (hasOutput)
            for (auto mode : modes)
                files.add (pictureFor (input, mode));

        // The empty File has to be skipped: with several inputs and no report files, the second
        // one would look like a repeat of the first.
        if (reportFor (input) != juce::File())
            files.add (reportFor (input));

        for (const auto& file : files)
        {
            // Checked against all inputs, not just the one being rendered, since an output could
            // replace one still waiting its turn.
            if (inputs.contains (file))
                return "the output " + file.getFullPathName() + " is an input, which it would replace";

            if (written.contains (file))
                return "two outputs would be the same file, " + file.getFullPathName()
                       + "; give the inputs different names";

            written.add (file);
        }
    }

    return {};
}

RenderOptions RenderOptions::parse (const juce::StringArray& arguments)
{
    RenderOptions options;
    // The default, which --mode clears before adding its own choice.
    options.modes.add (Dravlin::spectrum);

    bool modeGiven = false, sizeGiven = false, startGiven = false, durationGiven = false, jobsGiven = false;
    juce::String outputValue;

    // Returns a copy of the options with the error set; fields filled in earlier keep their
    // values.
    const auto fail = [&options] (const juce::String& message)
    {
        options.error = message;
        return options;
    };

    CommandLineArguments line (arguments);

    while (line.next())
    {
        const auto& argument = line.option();
        // Each branch reads this only after takeValue() has succeeded.
        const auto& value = line.value();

        if (argument == "-h" || argument == "--help")
        {
            // Returns at once, so later arguments and the need for an output go unchecked, though
            // an error earlier on the line still wins.
            options.helpAsked = true;
            return options;
        }

        if (argument == "--version")
        {
            options.versionAsked = true;
            return options;
        }

        if (argument == "-o" || argument == "--output")
        {
            if (options.hasOutput)
                return fail ("the output is given twice");

            if (! line.takeValue())
                return fail (argument + " needs a file name, e.g. -o out.png");

            // The text as typed is kept for the .png test after the loop, where "pics.png/" counts
            // as a folder.
            outputValue = value;
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            options.hasOutput = true;
        }
        else if (argument == "--report")
        {
            if (options.hasReport)
                return fail ("--report is given twice");

            if (! line.takeValue())
                return fail ("--report needs a file name, a folder or -, e.g. --report out.json");

            // With "-", the path set next is not used, because reportFor() looks at this flag
            // first.
            options.reportToStdout = value == "-";
            options.report = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            options.hasReport = true;
        }
        else if (argument == "--start")
        {
            if (startGiven)
                return fail ("--start is given twice");

            if (! line.takeValue() || ! parseSeconds (value, options.startSeconds))
                return fail ("--start needs a time in seconds, e.g. --start 30 or --start 12.5");

            startGiven = true;
        }
        else if (argument == "--duration")
        {
            if (durationGiven)
                return fail ("--duration is given twice");

            // Zero is refused because a stored 0 means playing to the end.
            if (! line.takeValue() || ! parseSeconds (value, options.durationSeconds)
                || ! (options.durationSeconds > 0.0))
                return fail ("--duration needs a time in seconds above 0, e.g. --duration 10");

            durationGiven = true;
        }
        else if (argument == "--mode")
        {
            if (modeGiven)
                return fail ("--mode is given twice");

            if (! line.takeValue())
                return fail ("--mode needs one of spectrum, low, high, amplitude, all");

            modeGiven = true;
            options.modes.clear();

            if (value == "all")
            {
                options.everyMode = true;
                for (int m = 0; m < Dravlin::kNumModes; ++m)
                    options.modes.add (m);
            }
            else
            {
                // The match is exact and case-sensitive; a list still empty afterwards means an
                // unknown name.
                for (int m = 0; m < Dravlin::kNumModes; ++m)
                    if (value == kModeNames[m])
                        options.modes.add (m);

                if (options.modes.isEmpty())
                    return fail ("unknown mode \"" + value + "\"; use spectrum, low, high, amplitude or all");
            }
        }
        else if (argument == "--size")
        {
            if (sizeGiven)
                return fail ("--size is given twice");

            if (! line.takeValue() || ! parseSize (value, options.width, options.height))
                return fail ("--size needs a width and a height in pixels, e.g. 700x450");

            sizeGiven = true;
        }
        else if (argument == "-j" || argument == "--jobs")
        {
            if (jobsGiven)
                return fail (argument + " is given twice");

            if (! line.takeValue() || ! parseJobs (value, options.jobs))
                return fail (argument + " needs a whole number of inputs at a time, at least 1, e.g. -j 4");

            jobsGiven = true;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            // A lone "-" does not get here: the length test lets it fall through as an input of
            // that name.
            return fail ("unknown option " + argument);
        }
        else
        {
            options.inputs.add (juce::File::getCurrentWorkingDirectory().getChildFile (argument));
        }
    }

    if (! options.hasOutput && ! options.hasReport)
        return fail ("no output given; add -o OUT.png or --report FILE");

    // Several inputs need folders to put one picture and one report each into.
    const auto several = options.inputs.size() > 1;

    // A single input may name a new .png file, but any other output must be a folder that already
    // exists.
    if (options.hasOutput && (several || ! outputValue.endsWithIgnoreCase (".png")))
    {
        const auto problem = notAFolder (options.output);

        if (problem.isNotEmpty())
            return fail (several ? problem + "; with several inputs, -o names the folder for their pictures"
                                 : "the output must be a .png file or an existing folder; " + problem);

        options.outputIsFolder = true;
    }

    // A single input's report may have any file name, and only an existing folder is treated as
    // one. The check below can therefore fail only with several inputs, as its message assumes.
    if (options.hasReport && ! options.reportToStdout && (several || options.report.isDirectory()))
    {
        const auto problem = notAFolder (options.report);

        if (problem.isNotEmpty())
            return fail (problem
                         + "; with several inputs, --report names the folder for their reports, or -");

        options.reportIsFolder = true;
    }

    // Must come after both folder flags are settled, since the paths it compares depend on them.
    const auto clash = options.findClash();

    if (clash.isNotEmpty())
        return fail (clash);

    return options;
}
