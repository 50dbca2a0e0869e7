#include "RenderOptions.h"

#include "panel/Dravlin.h"

namespace
{
const char* const kModeNames[Dravlin::kNumModes] = { "spectrum", "low", "high", "amplitude" };

// More digits than this cannot be a size the editor takes, and would overflow an int.
constexpr int kMaxSizeDigits = 6;

bool parseSize (const juce::String& text, int& width, int& height)
{
    const auto lower = text.toLowerCase();
    const auto x = lower.indexOfChar ('x');

    if (x <= 0)
        return false;

    const auto w = lower.substring (0, x);
    const auto h = lower.substring (x + 1);

    for (const auto& part : { w, h })
        if (part.isEmpty() || part.length() > kMaxSizeDigits || ! part.containsOnly ("0123456789"))
            return false;

    width = w.getIntValue();
    height = h.getIntValue();
    return width > 0 && height > 0;
}
} // namespace

juce::String RenderOptions::usage()
{
    return "usage: dravlin-render [INPUT] -o OUT.png [--mode spectrum|low|high|amplitude|all] [--size WxH]\n"
           "  INPUT   a WAV, AIFF, FLAC or Ogg Vorbis file; without it, a built-in demo signal\n"
           "  -o      the PNG to write; with --mode all, OUT-spectrum.png, OUT-low.png, ...\n"
           "  --mode  the view whose button is clicked before the audio starts (default spectrum)\n"
           "  --size  the editor's size in pixels (default 700x450, at least 300x200, at most "
           "8192x8192)\n";
}

juce::String RenderOptions::modeName (int mode)
{
    return juce::isPositiveAndBelow (mode, Dravlin::kNumModes) ? kModeNames[mode] : "";
}

juce::File RenderOptions::outputFor (int mode) const
{
    if (! everyMode)
        return output;

    return output.getSiblingFile (output.getFileNameWithoutExtension() + "-" + modeName (mode)
                                  + output.getFileExtension());
}

RenderOptions RenderOptions::parse (const juce::StringArray& arguments)
{
    RenderOptions options;
    options.modes.add (Dravlin::spectrum);

    bool outputGiven = false, modeGiven = false, sizeGiven = false;

    const auto fail = [&options] (const juce::String& message)
    {
        options.error = message;
        return options;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];
        juce::String value;
        bool hasValue = false;

        // --mode=low as well as --mode low.
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            value = argument.fromFirstOccurrenceOf ("=", false, false);
            argument = argument.upToFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        const auto takeValue = [&]
        {
            if (! hasValue && i + 1 < arguments.size())
            {
                value = arguments[++i];
                hasValue = true;
            }

            return hasValue && value.isNotEmpty();
        };

        if (argument == "-h" || argument == "--help")
        {
            options.helpAsked = true;
            return options;
        }

        if (argument == "-o" || argument == "--output")
        {
            if (outputGiven)
                return fail ("the output is given twice");

            if (! takeValue())
                return fail (argument + " needs a file name, e.g. -o out.png");

            if (! value.endsWithIgnoreCase (".png"))
                return fail ("the output must be a .png file: " + value);

            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            outputGiven = true;
        }
        else if (argument == "--mode")
        {
            if (modeGiven)
                return fail ("--mode is given twice");

            if (! takeValue())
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

            if (! takeValue() || ! parseSize (value, options.width, options.height))
                return fail ("--size needs a width and a height in pixels, e.g. 700x450");

            sizeGiven = true;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            return fail ("unknown option " + argument);
        }
        else
        {
            if (! options.useDemo)
                return fail ("only one input file, please: " + argument);

            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
            options.useDemo = false;
        }
    }

    if (! outputGiven)
        return fail ("no output given; add -o OUT.png");

    return options;
}
