#pragma once

#include <juce_core/juce_core.h>

/**
    Walks a program's command line one argument at a time, and takes an option's value written
    either way, "--size=700x450" or "--size 700x450".

        CommandLineArguments line (arguments);

        while (line.next())
            if (line.option() == "--size" && line.takeValue())
                use (line.value());
*/
class CommandLineArguments
{
public:
    explicit CommandLineArguments (const juce::StringArray& argumentsToRead);

    /** Moves to the next argument; false when there is none left. */
    bool next();

    /** The argument, without the "=value" of an option that carries one. */
    const juce::String& option() const noexcept { return current; }

    /** Whether the argument carried its value after "=". */
    bool hasInlineValue() const noexcept { return inlineValue; }

    /** Takes the option's value: what follows its "=", or else the next argument, which is then
        used up. False when there is none or it is empty. */
    bool takeValue();

    /** The value taken; empty before takeValue(). */
    const juce::String& value() const noexcept { return currentValue; }

private:
    const juce::StringArray& arguments;
    int index = -1;
    juce::String current, currentValue;
    bool inlineValue = false, valueTaken = false;
};
