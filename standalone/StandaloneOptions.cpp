/*
 * Turns the program's arguments into one StandaloneOptions value, stopping at the first error or
 * help request. parse() walks the line once and fills a single result, which its error helper also
 * writes to, so a failed parse still carries the fields set before the error. Rules about one
 * option are checked in its branch; the rule that spans two waits until the loop ends.
 */
#include "standalone/StandaloneOptions.h"
#include "tools/CommandLineArguments.h"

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
    // Needed because readingsAfterSeconds starts at its default, so its value cannot show whether
    // the option was given.
    bool afterGiven = false;

    const auto fail = [&options] (const juce::String& message)
    {
        options.error = message;
        return options;
    };

    CommandLineArguments line (arguments);

    while (line.next())
    {
        const auto& argument = line.option();
        // Read by the branches after takeValue(), so it must refer to the current value, not a
        // copy.
        const auto& value = line.value();

        if (argument == "-h" || argument == "--help")
        {
            options.helpAsked = true;
            return options;
        }

        // With an inline value, as in --jack=x, this falls through to the unknown option error.
        if (argument == "--jack" && ! line.hasInlineValue())
        {
            options.useJack = true;
        }
        else if (argument == "--jack-input")
        {
            if (! line.takeValue())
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

            if (! line.takeValue())
                return fail ("--readings needs a file name");

            // A relative name is resolved against the working directory; an absolute path is kept.
            options.readingsFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "--readings-after")
        {
            if (afterGiven)
                return fail ("--readings-after is given twice");

            const auto seconds = line.takeValue() ? value.getDoubleValue() : 0.0;

            // The character check refuses "-5" and "1e3". A missing value leaves 0.0, which the
            // range refuses; 3600 passes, 3600.5 does not.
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

    // Checked last so that the two options may come in either order.
    if (afterGiven && options.readingsFile == juce::File())
        return fail ("--readings-after needs --readings FILE");

    return options;
}
