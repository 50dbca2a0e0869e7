#include "standalone/StandaloneOptions.h"

juce::String StandaloneOptions::usage()
{
    return "usage: \"Quorlix Dravlin\" [--jack] [--jack-input PORT [--jack-input PORT]]\n"
           "                         [--readings FILE [--readings-after SECONDS]]\n"
           "  --jack            run as the JACK client \"Quorlix Dravlin\" (in_1, in_2, out_1, out_2)\n"
           "  --jack-input      connect in_1, then in_2, to this output port (as jack_lsp names it);\n"
           "                    one port feeds both inputs; implies --jack\n"
           "  --readings        after --readings-after seconds (default 5), write the panel's\n"
           "                    readings to FILE and quit\n";
}

StandaloneOptions StandaloneOptions::parse (const juce::StringArray& arguments)
{
    StandaloneOptions options;
    bool afterGiven = false;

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

        // --readings=FILE as well as --readings FILE.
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

        if (argument == "--jack" && ! hasValue)
        {
            options.useJack = true;
        }
        else if (argument == "--jack-input")
        {
            if (! takeValue())
                return fail ("--jack-input needs a port name, e.g. --jack-input \"player:out_1\"");

            if (options.jackInputs.size() == 2)
                return fail ("the program has two inputs; --jack-input is given a third time");

            if (! value.containsChar (':'))
                return fail ("\"" + value + "\" is not a JACK port name (client:port)");

            options.jackInputs.add (value);
            options.useJack = true;
        }
        else if (argument == "--readings")
        {
            if (options.readingsFile != juce::File())
                return fail ("--readings is given twice");

            if (! takeValue())
                return fail ("--readings needs a file name");

            options.readingsFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "--readings-after")
        {
            if (afterGiven)
                return fail ("--readings-after is given twice");

            const auto seconds = takeValue() ? value.getDoubleValue() : 0.0;

            if (! value.containsOnly ("0123456789.")
                || ! (seconds > 0.0 && seconds <= kMaxReadingsAfterSeconds))
                return fail ("--readings-after needs a number of seconds above 0, at most 3600");

            options.readingsAfterSeconds = seconds;
            afterGiven = true;
        }
        else
        {
            return fail ((argument.startsWith ("-") ? "unknown option " : "unexpected argument ") + argument);
        }
    }

    if (afterGiven && options.readingsFile == juce::File())
        return fail ("--readings-after needs --readings FILE");

    return options;
}
