/*
 * Splits "--size=700x450" at its first "=", or lets takeValue step index over the following
 * argument.
 */
#include "tools/CommandLineArguments.h"

CommandLineArguments::CommandLineArguments (const juce::StringArray& argumentsToRead)
    : arguments (argumentsToRead)
{
}

bool CommandLineArguments::next()
{
    if (++index >= arguments.size())
        return false;

    current = arguments[index];
    currentValue = {};
    inlineValue = valueTaken = false;

    if (current.startsWith ("--") && current.containsChar ('='))
    {
        currentValue = current.fromFirstOccurrenceOf ("=", false, false);
        current = current.upToFirstOccurrenceOf ("=", false, false);
        inlineValue = valueTaken = true;
    }

    return true;
}

bool CommandLineArguments::takeValue()
{
    // Once valueTaken is set, a repeated call uses up nothing more. "--size=" sets it too, so an
    // empty inline value returns false without touching the next argument.
    if (! valueTaken && index + 1 < arguments.size())
    {
        currentValue = arguments[++index];
        valueTaken = true;
    }

    return valueTaken && currentValue.isNotEmpty();
}
